#include "sync/SendJournal.h"

#include "sys/DirectorySync.h"
#include "sys/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool SendJournal::open(const std::string& path, std::string& error) {
    path_ = path;
    ids_.clear();
    std::string text;
    if (!readWholeFile(path, text)) {
        if (errno == ENOENT) return true;
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t p = 0;
    for (size_t end; (end = text.find('\n', p)) != std::string::npos; p = end + 1)
        if (end > p) ids_.insert(text.substr(p, end - p));
    return true;
}

bool SendJournal::add(const std::string& id, std::string& error) {
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    off_t size = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    // A line cut off by a crash is dropped, so that the new ID starts a line of its own.
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) != 1) size = -1;
    while (size > 0 && last != '\n') {
        --size;
        if (size > 0 && ::pread(fd, &last, 1, size - 1) != 1) size = -1;
    }
    const std::string line = id + "\n";
    bool ok = size >= 0 && ::ftruncate(fd, size) == 0 && ::lseek(fd, size, SEEK_SET) == size &&
              writeAll(fd, line) && ::fsync(fd) == 0;
    int err = errno;
    if (!ok && size >= 0 && ::ftruncate(fd, size) == 0) ::fsync(fd);
    ::close(fd);
    if (!ok) {
        error = "cannot write " + path_ + ": " + std::strerror(err);
        return false;
    }
    // The journal's own name must last as long as its lines: once a run, when it may be new.
    if (!directorySynced_) directorySynced_ = syncDirectory(directoryOf(path_));
    ids_.insert(id);
    return true;
}
