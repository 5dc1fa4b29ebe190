// Keeping the current directory across an operation that changes it (a file dialog, a child
// started in another directory): saved when made, made current again when destroyed.
#pragma once

#include <string>

class SavedDirectory {
  public:
    SavedDirectory();
    ~SavedDirectory();
    SavedDirectory(const SavedDirectory&) = delete;
    SavedDirectory& operator=(const SavedDirectory&) = delete;

    // Makes the saved directory current again now; true when it is.
    bool restore();

  private:
    int fd_ = -1;      // the directory itself, so that a long path or a rename does not matter
    std::string path_; // its path, in case it could not be opened
};

// 'path' as an absolute path: taken from the current directory unless it starts with '/'. An
// empty path is the current directory.
std::string absolutePath(const std::string& path);
