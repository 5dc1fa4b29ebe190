/*
 * Takes and gives up an exclusive flock on a lock file in a directory, keeping at most one held
 * descriptor in fd_. acquire opens or creates the file. When that file is the one already held
 * through fd_, it reports held without a second flock. Otherwise it tries a non-blocking flock; on
 * success it drops the old descriptor, keeps the new one and writes the process id into the file.
 * When another process holds the lock, the id written there is read into holder_. acquireWaiting
 * repeats acquire in 100 ms steps, and release and the destructor close the descriptor, which ends
 * the lock.
 */
#include "sys/DirectoryLock.h"

#include "sys/FileInDir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Reads up to 23 bytes from the start of the file and parses a decimal number, so "4242\n" gives
// 4242. An empty or unreadable file, or one with no positive number, gives 0.
pid_t readHolder(int fd) {
    char text[24] = {};
    ssize_t n;
    while ((n = ::pread(fd, text, sizeof text - 1, 0)) < 0 && errno == EINTR) {}
    if (n <= 0) return 0;
    text[n] = '\0';
    long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// Equal device and inode mean both descriptors open one file, even when reached through different
// paths; a failing fstat counts as different.
bool sameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

DirectoryLock::~DirectoryLock() {
    release();
}

void DirectoryLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

DirectoryLockResult DirectoryLock::acquire(const std::string& dir, const std::string& name) {
    path_ = fileInDir(name, dir);
    holder_ = 0;
    // When the file cannot be opened (missing directory, no rights), the lock held before is given
    // up too.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        release();
        return DirectoryLockResult::unavailable;
    }
    // Already ours: a second flock through another descriptor would wait for ourselves.
    if (fd_ >= 0 && sameFile(fd, fd_)) {
        ::close(fd);
        holder_ = ::getpid();
        return DirectoryLockResult::held;
    }
    int r;
    // With LOCK_NB, a lock held elsewhere fails at once with EWOULDBLOCK instead of waiting; only
    // EINTR is tried again.
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (r != 0) {
        const bool busy = errno == EWOULDBLOCK;
        if (busy) holder_ = readHolder(fd);
        ::close(fd);
        // A busy directory keeps the lock held before; any other flock error drops it.
        if (!busy) release();
        return busy ? DirectoryLockResult::busy : DirectoryLockResult::unavailable;
    }
    // The old lock is dropped only here, after the new one is held, so every failure above except
    // an open or flock error leaves it in place.
    release();
    fd_ = fd;
    holder_ = ::getpid();
    // Who holds it, for the program that comes second.
    const std::string text = std::to_string(holder_) + "\n";
    // Truncating first leaves only this id in the file; a failed write is not reported, and the
    // lock stays held.
    if (::ftruncate(fd_, 0) == 0) {
        ssize_t w;
        while ((w = ::pwrite(fd_, text.data(), text.size(), 0)) < 0 && errno == EINTR) {}
    }
    return DirectoryLockResult::held;
}

DirectoryLockResult DirectoryLock::acquireWaiting(const std::string& dir, const std::string& name,
                                                  int milliseconds) {
    constexpr int stepMs = 100;
    // Only sleeps are counted. With milliseconds 250, tries come at waited 0, 100, 200 and 300,
    // and the last returns whatever it gets; 0 or less gives exactly one try.
    for (int waited = 0;; waited += stepMs) {
        DirectoryLockResult r = acquire(dir, name);
        if (r != DirectoryLockResult::busy || waited >= milliseconds) return r;
        timespec step{0, stepMs * 1000000L};
        ::nanosleep(&step, nullptr);
    }
}
