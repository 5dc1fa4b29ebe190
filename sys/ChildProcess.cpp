#include "sys/ChildProcess.h"

#include "sys/FindProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Signal state of the caller while a child runs, put back afterwards.
class ChildSignals {
  public:
    ChildSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &oldInt);
        sigaction(SIGQUIT, &ignore, &oldQuit);
        // SIGCHLD blocked so that a handler of the caller cannot reap our child first.
        sigset_t chld;
        sigemptyset(&chld);
        sigaddset(&chld, SIGCHLD);
        sigprocmask(SIG_BLOCK, &chld, &oldMask);
    }
    ~ChildSignals() {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    }
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    // In the child, before exec: default actions and the caller's mask.
    void resetInChild() const {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGINT, &dfl, nullptr);
        sigaction(SIGQUIT, &dfl, nullptr);
        sigaction(SIGPIPE, &dfl, nullptr);
        sigaction(SIGXFSZ, &dfl, nullptr);
        sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    }

  private:
    struct sigaction oldInt {};
    struct sigaction oldQuit {};
    sigset_t oldMask{};
};

// Makes 'fd' the child's descriptor 'target' (async-signal-safe).
bool redirect(int fd, int target) {
    if (fd < 0) return true;
    if (fd == target) return fcntl(fd, F_SETFD, 0) == 0; // keep it across exec
    return dup2(fd, target) == target;
}

[[noreturn]] void failInChild(int pipeFd) {
    int err = errno;
    ssize_t ignored = write(pipeFd, &err, sizeof err);
    (void)ignored;
    _exit(127);
}

bool isExecutableFile(const std::string& path, bool& exists) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    exists = true;
    return access(path.c_str(), X_OK) == 0;
}

// Runs the child and waits; returns its status or -1 with 'err' set. Kept apart so that the
// caller's signal state is back before errno is set.
int spawnAndWait(const std::string& program, char** args, char** envp, const ChildRequest& request,
                 int& err) {
    // The child reports a failed chdir or exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        err = errno;
        return -1;
    }

    ChildSignals signals;
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        signals.resetInChild();
        if (!redirect(request.stdinFd, 0) || !redirect(request.stdoutFd, 1) ||
            !redirect(request.stderrFd, 2))
            failInChild(report[1]);
        if (!request.cwd.empty() && chdir(request.cwd.c_str()) != 0) failInChild(report[1]);
        if (request.fileSizeLimit) {
            const rlimit limit{request.fileSizeLimit, request.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) failInChild(report[1]);
        }
        execve(program.c_str(), args, envp);
        failInChild(report[1]);
    }
    err = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return -1;
    }

    int childErr = 0;
    ssize_t n;
    do {
        n = read(report[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    close(report[0]);

    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof childErr)) {
        err = childErr;
        return -1;
    }
    if (waited < 0) {
        err = errno;
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    err = ECHILD;
    return -1;
}

} // namespace

std::string findInPath(const std::string& name, const std::string& pathList) {
    if (name.find('/') != std::string::npos) return name;
    bool sawFile = false;
    if (!name.empty()) {
        for (const std::string& dir : pathDirectories(pathList)) {
            std::string candidate = dir + name;
            if (isExecutableFile(candidate, sawFile)) return candidate;
        }
    }
    errno = sawFile ? EACCES : ENOENT;
    return {};
}

std::string findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    return findInPath(name, path ? path : "");
}

int runChild(const ChildRequest& request) {
    if (request.argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::string program = findInPath(request.argv[0]);
    if (program.empty()) return -1;
    if (program[0] != '/' && !request.cwd.empty()) {
        // A relative program name means the caller's directory, not the child's.
        char here[4096];
        if (!getcwd(here, sizeof here)) return -1;
        program = std::string(here) + "/" + program;
    }

    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    std::vector<char*> args;
    for (const auto& a : request.argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envs;
    char** envp = environ;
    if (request.env) {
        for (const auto& e : *request.env)
            envs.push_back(const_cast<char*>(e.c_str()));
        envs.push_back(nullptr);
        envp = envs.data();
    }

    int err = 0;
    int result = spawnAndWait(program, args.data(), envp, request, err);
    if (result < 0) errno = err;
    return result;
}

int runChild(const std::vector<std::string>& argv, const std::string& cwd,
             const std::vector<std::string>* env) {
    ChildRequest request;
    request.argv = argv;
    request.cwd = cwd;
    request.env = env;
    return runChild(request);
}

std::string systemErrorText(int err) {
    return std::strerror(err);
}
