#include "launcher/ChildLaunch.h"

#include "launcher/MemoryImage.h"
#include "launcher/SwapFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the parent needs while its image is out: all of it on the stack or in the image's work
// area.
struct Window {
    MemoryImage* image;
    int swapFd;
    char swapPath[PATH_MAX];
    int goFd;
    int reportFd;
    pid_t pid;
    int status;
    int childErr;
    bool startFailed;
};

windowCode void runWindow(Window& w) {
    if (w.image) w.image->release();
    char go = 'g';
    syscall(SYS_write, w.goFd, &go, 1);
    syscall(SYS_close, w.goFd);
    long n;
    do {
        n = syscall(SYS_read, w.reportFd, &w.childErr, sizeof w.childErr);
    } while (n < 0 && errno == EINTR);
    w.startFailed = n == static_cast<long>(sizeof w.childErr);
    syscall(SYS_close, w.reportFd);
    long waited;
    do {
        waited = syscall(SYS_wait4, w.pid, &w.status, 0, nullptr);
    } while (waited < 0 && errno == EINTR);
    if (w.image && !w.image->readBack(w.swapFd)) {
        // Part of the program is gone: nothing can continue.
        syscall(SYS_unlink, w.swapPath);
        syscall(SYS_exit_group, 255);
    }
}

// Every descriptor from 3 up is closed when the child execs.
void closeOthersOnExec() {
    if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
    long max = sysconf(_SC_OPEN_MAX);
    if (max < 0 || max > 65536) max = 65536;
    for (int fd = 3; fd < max; ++fd) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

bool redirect(int fd, int target) {
    if (fd < 0 || fd == target) return fd < 0 || fcntl(fd, F_SETFD, 0) == 0;
    return dup2(fd, target) == target;
}

bool takeRedirections(const ChildLaunch& launch) {
    return redirect(launch.stdinFd, 0) && redirect(launch.stdoutFd, 1) &&
           redirect(launch.stderrFd, 2);
}

void defaultSignals(const sigset_t& mask) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE})
        sigaction(sig, &dfl, nullptr);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
}

[[noreturn]] void childSide(const ChildLaunch& launch, int goFd, int reportFd,
                            const sigset_t& mask) {
    char go = 0;
    long n;
    do {
        n = read(goFd, &go, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) _exit(127); // the parent gave up before the start
    if (takeRedirections(launch)) {
        closeOthersOnExec();
        defaultSignals(mask);
        execve(launch.program, launch.argv, launch.envp);
    }
    int err = errno;
    ssize_t ignored = write(reportFd, &err, sizeof err);
    (void)ignored;
    _exit(127);
}

int resultOf(const Window& w) {
    if (w.startFailed) return 0x0300 + (w.childErr & 0xFF);
    if (WIFEXITED(w.status)) return WEXITSTATUS(w.status);
    if (WIFSIGNALED(w.status)) return 0x0100 + WTERMSIG(w.status);
    return 0x0300 + ECHILD;
}

} // namespace

int launchChild(const ChildLaunch& launch, MemoryImage* image, SwapFile* swap) {
    Window w{};
    w.image = image;
    w.swapFd = swap ? swap->fd() : -1;
    if (swap) {
        if (swap->path().size() >= sizeof w.swapPath) return 0x0502;
        std::strcpy(w.swapPath, swap->path().c_str());
    }

    int go[2], report[2];
    if (pipe2(go, O_CLOEXEC) != 0) return 0x0300 + errno;
    if (pipe2(report, O_CLOEXEC) != 0) {
        int err = errno;
        close(go[0]);
        close(go[1]);
        return 0x0300 + err;
    }

    // No handler of the program may run while its image is out; the terminal's interrupt keys
    // are for the child.
    sigset_t all, saved;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &saved);
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    auto restoreSignals = [&] {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        sigprocmask(SIG_SETMASK, &saved, nullptr);
    };

    pid_t pid = fork();
    if (pid == 0) {
        close(go[1]);
        close(report[0]);
        childSide(launch, go[0], report[1], saved);
    }
    int forkErr = errno;
    close(go[0]);
    close(report[1]);
    if (pid < 0) {
        close(go[1]);
        close(report[0]);
        restoreSignals();
        return 0x0300 + forkErr;
    }
    w.pid = pid;
    w.goFd = go[1];
    w.reportFd = report[0];

    // The image goes out whole before anything is released, and the written data is on the
    // disk, not in the page cache, so the child really gets the memory.
    if (image && (!image->write(w.swapFd) || fdatasync(w.swapFd) != 0)) {
        close(w.goFd); // the child ends without starting anything
        close(w.reportFd);
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        restoreSignals();
        return 0x0502;
    }
    if (image) posix_fadvise(w.swapFd, 0, 0, POSIX_FADV_DONTNEED);

    runWindow(w);
    restoreSignals();
    return resultOf(w);
}

int overlayChild(const ChildLaunch& launch) {
    int saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = fcntl(i, F_DUPFD_CLOEXEC, 3);
    if (takeRedirections(launch)) {
        closeOthersOnExec();
        execve(launch.program, launch.argv, launch.envp);
    }
    int err = errno;
    for (int i = 0; i < 3; ++i) {
        if (saved[i] < 0) continue;
        dup2(saved[i], i);
        close(saved[i]);
    }
    return 0x0300 + (err & 0xFF);
}
