// DirectoryLock: one program at a time on a directory. An exclusive flock on a lock file in the
// directory, which the system releases when the program ends however it ends; the descriptor is
// closed on exec, so child programs never hold it. The file tells the holder's process id.
#pragma once

#include <string>
#include <sys/types.h>

enum class DirectoryLockResult {
    held,        // this program holds the directory now
    busy,        // another program holds it (holder() tells its process id, 0 when unknown)
    unavailable, // no lock file can be made there (no such directory, no rights): not held
};

class DirectoryLock {
  public:
    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Takes the lock file 'name' in 'dir' (the current directory when empty), without waiting.
    // A lock held before, on this or another directory, is given up once the new one is held,
    // or when the new directory cannot be locked at all.
    DirectoryLockResult acquire(const std::string& dir, const std::string& name);
    // The same, trying again for up to 'milliseconds' while another program holds it.
    DirectoryLockResult acquireWaiting(const std::string& dir, const std::string& name,
                                       int milliseconds);
    void release();

    pid_t holder() const { return holder_; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    pid_t holder_ = 0;
    std::string path_; // the lock file of the directory asked for last
};
