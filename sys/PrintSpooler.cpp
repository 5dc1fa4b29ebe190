/*
 * Feeds text to a child lpr process through a pipe. open finds lpr on PATH and spawns it with the
 * pipe's read end as standard input, its output sent to /dev/null and its standard error to an
 * anonymous temporary file. write pushes text into the pipe. close ends the input and waits for
 * lpr; when lpr did not exit with 0, close keeps the first line of its error output in error_. The
 * destructor calls close while a child has not been waited for.
 */
#include "sys/PrintSpooler.h"

#include "sys/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PrintJob::~PrintJob() {
    if (pid_ > 0) close();
}

bool PrintJob::open() {
    error_.clear();
    std::string program = findInPath("lpr");
    if (program.empty()) return false;
    int pipeFds[2];
    // Both ends are close-on-exec. The dup2 gives lpr a plain copy as descriptor 0, while lpr must
    // not inherit the write end, or it would never see end of input.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    std::FILE* errTemp = std::tmpfile();
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    // lpr must not write over the screen: its output goes nowhere, its complaints to a file.
    if (devNull >= 0) posix_spawn_file_actions_adddup2(&actions, devNull, 1);
    if (errTemp)
        posix_spawn_file_actions_adddup2(&actions, ::fileno(errTemp), 2);
    else if (devNull >= 0)
        posix_spawn_file_actions_adddup2(&actions, devNull, 2);
    char* argv[] = {const_cast<char*>("lpr"), nullptr};
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (devNull >= 0) ::close(devNull);
    if (errTemp) {
        // The duplicate outlives fclose and shares the open file lpr writes to, so close can read
        // that text back from offset 0.
        errFile_ = ::dup(::fileno(errTemp));
        std::fclose(errTemp);
    }
    if (rc != 0) {
        pid_ = -1;
        ::close(pipeFds[1]);
        if (errFile_ >= 0) ::close(errFile_);
        errFile_ = -1;
        // posix_spawn returns its error rather than setting errno.
        errno = rc;
        return false;
    }
    in_ = pipeFds[1];
    return true;
}

bool PrintJob::write(std::string_view text) {
    if (in_ < 0) {
        errno = EBADF;
        return false;
    }
    // A spooler that quits early must fail the write, not end the program.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // With SIGPIPE ignored, a closed pipe makes write fail with EPIPE. errno from that failure is
    // kept across restoring the old action.
    sigaction(SIGPIPE, &ignore, &old);
    bool ok = true;
    while (!text.empty()) {
        ssize_t n = ::write(in_, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    int err = errno;
    sigaction(SIGPIPE, &old, nullptr);
    errno = err;
    return ok;
}

bool PrintJob::close() {
    // Closing the input lets lpr see end of file; without it the wait below would not end.
    if (in_ >= 0) ::close(in_);
    in_ = -1;
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    int err = errno;
    pid_ = -1;
    // Only a normal exit with status 0 counts as success; a signal or a nonzero status takes the
    // error text.
    bool ok = waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        char buf[256] = {};
        ssize_t n = errFile_ >= 0 ? ::pread(errFile_, buf, sizeof buf - 1, 0) : 0;
        std::string text(buf, n > 0 ? static_cast<size_t>(n) : 0);
        // Only the first line of at most 255 bytes is kept; when there is none, the wait's error
        // or EIO supplies the text.
        text = text.substr(0, text.find('\n'));
        if (!text.empty())
            error_ = text;
        else if (waited < 0)
            error_ = std::strerror(err);
        else
            error_ = std::strerror(EIO);
    }
    if (errFile_ >= 0) ::close(errFile_);
    errFile_ = -1;
    return ok;
}
