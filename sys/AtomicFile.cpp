#include "sys/AtomicFile.h"
#include "sys/DirectorySync.h"
#include "sys/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WriteResult writeFileAtomically(const std::string& path, std::string_view data) {
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return WriteResult::createFailed;
    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = err;
        return WriteResult::writeFailed;
    }
    // The new content is in place; only the directory's sync makes the rename last through a
    // power cut. A file system that cannot sync a directory keeps the rename as well as it can.
    syncDirectory(directoryOf(path));
    return WriteResult::ok;
}
