/*
 * Runs a program in the manner of a swapping exec. run finds the program or its interpreter, takes
 * redirections out of the parameter text, builds argv and envp and opens the redirection files. It
 * then either replaces the process, starts the child directly, or writes the memory image to a
 * swap file around the child's run. swapResultText turns the launcher's own codes into messages.
 */
#include "launcher/SwapExec.h"

#include "launcher/ChildLaunch.h"
#include "launcher/CommandTail.h"
#include "launcher/MemoryImage.h"
#include "launcher/Redirection.h"
#include "launcher/SwapDirectory.h"
#include "launcher/SwapFile.h"
#include "sys/FindProgram.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Found once and kept for the rest of the run.
CommandInterpreter interpreter;

std::string pathList() {
    const char* p = std::getenv("PATH");
    return p ? p : "";
}

// Bytes of memory the system can give a new program without swapping.
unsigned long long availableMemory() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    unsigned long long kb = 0;
    // Each line reads as key, number and rest: 'MemAvailable: 2048 kB' gives 2048, and the rest of
    // the line is skipped. Without that line the result is 0, so every request swaps.
    while (in >> key >> kb) {
        if (key == "MemAvailable:") return kb * 1024;
        in.ignore(256, '\n');
    }
    return 0;
}

// The opened redirection files, closed on every path.
struct OpenFiles {
    int fd[3] = {-1, -1, -1};
    ~OpenFiles() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
};

int openRedirections(const Redirection& r, OpenFiles& files) {
    struct Target {
        const std::string& name;
        int flags;
    } targets[3] = {
        {r.input, O_RDONLY},
        {r.output, O_WRONLY | O_CREAT | (r.appendOutput ? O_APPEND : O_TRUNC)},
        {r.error, O_WRONLY | O_CREAT | (r.appendError ? O_APPEND : O_TRUNC)},
    };
    for (int i = 0; i < 3; ++i) {
        if (targets[i].name.empty()) continue;
        // O_CLOEXEC keeps the files from the child except where the launch code dup2s them onto
        // handles 0-2; the umask reduces 0666.
        files.fd[i] = open(targets[i].name.c_str(), targets[i].flags | O_CLOEXEC, 0666);
        if (files.fd[i] < 0) return swapBadRedirection + (errno & 0xFF);
    }
    return 0;
}

int run(const char* program, const char* parameters, unsigned flags, unsigned needed,
        char* const* environment) {
    const bool overlay = flags == 0;
    std::string name = program ? program : "";
    std::string params = parameters ? parameters : "";
    std::string path = pathList();
    // The lookup runs while the path is still empty, so a failed lookup is tried again on the next
    // call.
    if (interpreter.path.empty())
        interpreter = commandInterpreter(std::getenv("COMSPEC"), std::getenv("SHELL"), path);

    int kind = findProgram(name, path, !interpreter.path.empty());
    // Non-positive results map upward from swapNotFound: 0 gives swapNotFound, -3 gives
    // swapNotFound + 3.
    if (kind <= 0) return swapNotFound - kind;

    std::string tail;
    if (kind == programToLoad) {
        tail = params;
    } else {
        if (interpreter.path.empty()) return swapNotFound + 7;
        // A script is read by the interpreter with its arguments; no "-c", which would make a
        // shell command line of them.
        tail = interpreter.extra + (kind == programBatch ? quoteArgument(name) + " " : "") + params;
        name = interpreter.path;
    }

    Redirection redirection;
    // Parsing after the interpreter prefix is added keeps redirections out of the child's
    // arguments; a tail with no sign skips it.
    if (tail.find_first_of("<>") != std::string::npos && !parseRedirection(tail, redirection))
        return swapBadRedirection;

    std::vector<std::string> envCopy;
    std::vector<char*> envp;
    try {
        if (environment) {
            for (char* const* e = environment; *e; ++e)
                envCopy.emplace_back(*e);
            for (auto& e : envCopy)
                envp.push_back(e.data());
            envp.push_back(nullptr);
        } else {
            flags |= keepEnvironment;
        }
    } catch (const std::bad_alloc&) {
        return swapNoEnvironment;
    }

    std::vector<std::string> args = splitTail(tail);
    // The program name becomes argv[0]; argv holds pointers into args, which must outlive the
    // launch.
    args.insert(args.begin(), name);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    OpenFiles files;
    if (int failed = openRedirections(redirection, files)) return failed;
    ChildLaunch launch;
    launch.program = name.c_str();
    launch.argv = argv.data();
    launch.envp = environment ? envp.data() : environ;
    launch.stdinFd = files.fd[0];
    launch.stdoutFd = files.fd[1];
    launch.stderrFd = files.fd[2];

    if (overlay) return overlayChild(launch);
    // needed counts 16-byte units: 4096 is 65536 bytes, and the image is swapped when that reaches
    // the available memory.
    bool swapping = needed >= alwaysSwap || needed * 16ull >= availableMemory();
    if (!swapping) return launchChild(launch, nullptr, nullptr);

    // Expanded and extended memory are never found; the file is the only medium.
    std::string dir;
    // Without useFile no directory is sought, and the call fails with swapNoMedium.
    if (flags & useFile) dir = swapDirectory();
    if (dir.empty()) return swapNoMedium;
    flags |= createUnique;

    MemoryImage image;
    if (!image.scan()) return swapMapUnreadable;
    SwapFile file;
    if (!file.create(dir, flags & hideFile, image.imageSize(), flags & noPrealloc,
                     flags & checkNet))
        return swapNoMedium;
    // Bound now: while the image is out no symbol may be looked up.
    errno = 0;
    (void)syscall(SYS_getpid);
    int result = launchChild(launch, &image, &file);
    file.remove();
    return result;
}

} // namespace

int swapExec(const char* program, const char* parameters, unsigned flags, unsigned neededParagraphs,
             char* const* environment) {
    try {
        return run(program, parameters, flags, neededParagraphs, environment);
    } catch (const std::bad_alloc&) {
        return swapNotFound + 8;
    }
}

const char* swapResultText(int result) {
    // There is no text for results below 0x0101 or from 0x0102 to 0x01FF, which includes the
    // child's own exit codes 0-255.
    if (result < 0x0101 || (result > 0x0101 && result < 0x0200)) return "";
    if (result == swapNoMedium) return "no usable directory for the swap file (TMP, TEMP)";
    if (result == swapNotFound) return "program not found";
    // Exact codes are tested before the range above swapNotFound that holds them.
    if (result == swapNotFound + 7) return "no command interpreter (COMSPEC, SHELL, /bin/sh)";
    if (result > swapNotFound && result < swapStartFailed) return "bad program name";
    if (result >= swapStartFailed && result < swapNoEnvironment)
        return "the program could not be started";
    if (result == swapNoEnvironment) return "no memory for the environment";
    if (result == swapMapUnreadable) return "the memory image could not be read";
    if (result == swapWriteFailed) return "the swap file could not be written";
    if (result >= swapBadRedirection && result < 0x0700) return "bad redirection";
    return "";
}
