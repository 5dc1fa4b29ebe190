#include "sys/DirectorySync.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool moveIntoDirectory(const std::string& from, const std::string& dir, const std::string& name,
                       std::string& where) {
    for (int n = 0; n < 1000; ++n) {
        where = dir + "/" + name + (n ? "." + std::to_string(n) : "");
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, where.c_str(), RENAME_NOREPLACE) == 0) {
            // First where it is now, then where it was: a power cut in between leaves it in
            // both places rather than in neither.
            syncDirectory(dir);
            syncDirectory(directoryOf(from));
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}
