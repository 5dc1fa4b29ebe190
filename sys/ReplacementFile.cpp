/*
 * Rewrites a file through a hidden temporary file in the same directory, which is renamed over the
 * target only at the end. Calls go create, then write any number of times, then finish (fsync and
 * close), then commit (rename). fd_ is open from create to finish, finished_ is true only from a
 * successful finish until commit, and temp_ names the file that discard or the destructor unlinks
 * until commit clears it.
 */
#include "sys/ReplacementFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::create(const std::string& target) {
    // A reused object first removes the temporary file of its previous use.
    discard();
    target_ = target;
    // "/a/b.txt" gives dir "/a/" and temp "/a/.b.txt.XXXXXX"; "b.txt" gives a temp in the current
    // directory, so the rename never crosses file systems.
    size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // A hidden name, so that nothing that lists the directory takes it for one of its files.
    temp_ = dir + "." + name + ".XXXXXX";
    // mkostemp rewrites the XXXXXX in place, so temp_ then holds the real name; O_CLOEXEC keeps
    // the descriptor out of started programs.
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is set back at once; a umask of 022
        // gives 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    finished_ = false;
    return true;
}

bool ReplacementFile::write(std::string_view data) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    while (!data.empty()) {
        ssize_t n = ::write(fd_, data.data(), data.size());
        // Partial writes continue from where they stopped; a zero return becomes EIO instead of an
        // endless loop.
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ReplacementFile::finish() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    bool ok = ::fsync(fd_) == 0;
    int err = errno;
    // The fsync error is kept unless close is the first to fail.
    if (::close(fd_) != 0 && ok) {
        ok = false;
        err = errno;
    }
    fd_ = -1;
    finished_ = ok;
    errno = err;
    return ok;
}

bool ReplacementFile::commit() {
    if (!finished_) {
        errno = EBADF;
        return false;
    }
    // On failure temp_ stays set, so discard still removes the file.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    // Cleared so that the destructor does not unlink the committed target.
    temp_.clear();
    finished_ = false;
    return true;
}

void ReplacementFile::discard() {
    // errno is kept so a caller cleaning up after a failure still reports that failure.
    int err = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    finished_ = false;
    errno = err;
}
