/*
 * Saves the current directory when constructed and makes it current again when destroyed, through
 * an open descriptor or, failing that, its path; also builds absolute paths from the current
 * directory.
 */
#include "sys/SavedDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
std::string currentDirectory() {
    std::vector<char> buf(4096);
    // ERANGE means the buffer is too small, so it doubles (4096, 8192, ...); any other error gives
    // an empty string.
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}
} // namespace

SavedDirectory::SavedDirectory() {
    fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // O_PATH opens the directory without needing read permission on it.
    if (fd_ < 0) fd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) path_ = currentDirectory();
}

SavedDirectory::~SavedDirectory() {
    int err = errno;
    restore();
    if (fd_ >= 0) ::close(fd_);
    errno = err; // callers report the error of their own work, not of this
}

bool SavedDirectory::restore() {
    if (fd_ >= 0) return ::fchdir(fd_) == 0;
    // An empty path_ means neither the descriptor nor getcwd worked.
    return !path_.empty() && ::chdir(path_.c_str()) == 0;
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string here = currentDirectory();
    if (path.empty()) return here;
    // For "/" and "a" the result is "/a", not "//a".
    if (here.empty() || here.back() != '/') here += '/';
    return here + path;
}
