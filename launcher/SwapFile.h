// The swap file: created new in the swap directory (never an existing file), its size reserved
// in advance so that writing the image cannot run out of room, and removed again.
#pragma once

#include <cstdint>
#include <string>

class SwapFile {
  public:
    SwapFile() = default;
    ~SwapFile() { remove(); }
    SwapFile(const SwapFile&) = delete;
    SwapFile& operator=(const SwapFile&) = delete;

    // Creates "$$AAAAAA.AAA" in 'dir' (which ends in '/'), with a leading '.' when 'hidden',
    // counting the name up from its end while one of that name exists. Unless 'noPrealloc', or
    // 'checkNet' and the file lies on a network file system, reserves 'size' bytes. False when
    // no file could be made or the room could not be reserved (nothing is left behind).
    bool create(const std::string& dir, bool hidden, uint64_t size, bool noPrealloc, bool checkNet);
    // Closes and deletes the file (nothing when there is none).
    void remove();

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// The name after 'name' in the swap file's sequence: the last letter counted up, a 'Z' turning
// back to 'A' and carrying into the letter before it; the point and the leading "$$" (and '.')
// stay. False when every letter is 'Z'.
bool nextSwapName(std::string& name);

// True when the file system holding 'fd' is a network one (NFS, SMB/CIFS, 9P, AFS, Ceph...).
bool onNetworkFileSystem(int fd);
