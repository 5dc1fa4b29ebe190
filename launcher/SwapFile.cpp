/*
 * Makes the swap file under the first free name in a fixed sequence, reserves its size when asked,
 * and removes it again; nextSwapName steps through the names and onNetworkFileSystem decides
 * whether reserving is skipped. create calls remove first, so one SwapFile holds at most one file.
 */
#include "launcher/SwapFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

bool nextSwapName(std::string& name) {
    // Walks back from the last character: a letter below Z is counted up and ends the step, a Z
    // becomes A and carries, and the point is passed over; "$$AAAAAA.AAZ" gives "$$AAAAAA.ABA".
    for (size_t i = name.size(); i-- > 0;) {
        char& c = name[i];
        if (c < 'A' || c > 'Z') {
            if (c == '.') continue;
            return false; // the "$$" prefix: every letter was Z
        }
        if (c != 'Z') {
            ++c;
            return true;
        }
        c = 'A';
    }
    return false;
}

bool onNetworkFileSystem(int fd) {
    struct statfs st {};
    if (fstatfs(fd, &st) != 0) return false;
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x01021997UL: // 9P
    case 0x5346414FUL: // AFS
    case 0x00C36400UL: // Ceph
    case 0x564C:       // NCP
    case 0x65735546UL: // FUSE (sshfs and the like)
        return true;
    default:
        return false;
    }
}

bool SwapFile::create(const std::string& dir, bool hidden, uint64_t size, bool noPrealloc,
                      bool checkNet) {
    remove();
    std::string name = "$$AAAAAA.AAA";
    const std::string prefix = dir + (hidden ? "." : "");
    int fd = -1;
    do {
        // Only the owner may read the image; never through a link someone left there.
        fd = ::open((prefix + name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        // Only a name already in use moves on to the next name; any other error ends the search.
        if (fd >= 0 || errno != EEXIST) break;
    } while (nextSwapName(name));
    if (fd < 0) return false;
    // Descriptor and path are kept before reserving, so that remove() can close and unlink the
    // file when the reservation fails.
    fd_ = fd;
    path_ = prefix + name;
    if (noPrealloc || (checkNet && onNetworkFileSystem(fd))) return true;
    if (posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0) {
        remove();
        return false;
    }
    return true;
}

void SwapFile::remove() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
    path_.clear();
}
