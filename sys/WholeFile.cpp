/*
 * Reads a whole file into a string through one descriptor, and writes a buffer out in full; both
 * retry interrupted calls and leave errno as the failing call set it.
 */
#include "sys/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

bool readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = n == 0;
            break;
        }
    }
    // close may change errno, so errno is saved first and the caller still learns why the read
    // stopped.
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        // poll waits at most 100 ms for room; the write is then tried again whatever poll
        // returned.
        if (n < 0 && errno == EAGAIN) {
            // A terminal in non-blocking mode: wait until it takes more.
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
            continue;
        }
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
