// kelvaras's way of starting a child: through the swapping launcher, with the program's memory
// image swapped out while the child runs. The command line goes as one parameter text; the
// editor gets a copy of the current environment, the other children inherit it.
#include "programs/ChildStart.h"

#include "launcher/CommandTail.h"
#include "launcher/SwapExec.h"
#include "programs/RunEditor.h"
#include "store/SetupRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr unsigned swapMedia = useEms | useXms | useFile;

bool isEditor(const std::string& program) {
    std::string setting(setup.paths.editorPath,
                        strnlen(setup.paths.editorPath, sizeof setup.paths.editorPath));
    std::vector<std::string> words = editorCommand(setting);
    return !words.empty() && words[0] == program;
}

std::string reason(int result) {
    if (result >= 0 && result <= 0xFF) return "Exit code " + std::to_string(result);
    if (result > swapStartFailed && result < swapNoEnvironment)
        return systemErrorText(result - swapStartFailed);
    const char* text = swapResultText(result);
    return *text ? text : "Ended by signal " + std::to_string(result - swapBreak);
}

// Puts descriptors on the standard handles for the call and back afterwards.
class StandardHandles {
  public:
    explicit StandardHandles(const ChildRequest& r) {
        int want[3] = {r.stdinFd, r.stdoutFd, r.stderrFd};
        for (int i = 0; i < 3; ++i) {
            if (want[i] < 0 || want[i] == i) continue;
            saved_[i] = fcntl(i, F_DUPFD_CLOEXEC, 3);
            dup2(want[i], i);
        }
    }
    ~StandardHandles() {
        for (int i = 0; i < 3; ++i) {
            if (saved_[i] < 0) continue;
            dup2(saved_[i], i);
            close(saved_[i]);
        }
    }

  private:
    int saved_[3] = {-1, -1, -1};
};

} // namespace

int startChild(const ChildRequest& request) {
    if (request.argv.empty()) return swapNotFound + 3;
    std::string program = request.argv[0];
    std::vector<std::string> rest(request.argv.begin() + 1, request.argv.end());
    std::string parameters = joinTail(rest);

    std::vector<std::string> envCopy;
    if (request.env) {
        envCopy = *request.env;
    } else if (isEditor(program)) {
        for (char** e = environ; *e; ++e)
            envCopy.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    bool ownEnvironment = request.env || !envCopy.empty();

    // The child's directory is ours for the call; a relative program path means ours before.
    int here = -1;
    if (!request.cwd.empty()) {
        if (program.find('/') != std::string::npos && program[0] != '/') {
            char buf[4096];
            if (getcwd(buf, sizeof buf)) program = std::string(buf) + "/" + program;
        }
        here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (here < 0 || chdir(request.cwd.c_str()) != 0) {
            int err = errno;
            if (here >= 0) close(here);
            std::fprintf(stderr, "%s: %s\n", request.cwd.c_str(), std::strerror(err));
            return swapStartFailed + (err & 0xFF);
        }
    }
    int result;
    {
        StandardHandles handles(request);
        result = swapExec(program.c_str(), parameters.c_str(), swapMedia, alwaysSwap,
                          ownEnvironment ? envp.data() : nullptr);
    }
    if (here >= 0) {
        if (fchdir(here) != 0) std::perror("fchdir");
        close(here);
    }
    if (result > 0xFF && *swapResultText(result))
        std::fprintf(stderr, "%s: %s\n", program.c_str(), reason(result).c_str());
    return result;
}

bool startShell(std::string& why, bool) {
    int result = swapExec("", "", swapMedia, alwaysSwap, nullptr);
    if (result == 0) return true;
    why = reason(result);
    return false;
}
