// Rewriting a large file without ever leaving it half written: the new content is streamed into
// a new file beside the old one and renamed over it only once all of it is safely on disk.
#pragma once

#include <string>
#include <string_view>

class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile(); // an uncommitted replacement is removed
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the new file in the directory of 'target', with the target's permissions (or the
    // usual ones for a new file). False with errno set when it cannot be made.
    bool create(const std::string& target);
    // Appends bytes; false with errno set when a write fails (the target is untouched).
    bool write(std::string_view data);
    // Flushes the new file to disk and closes it; false with errno set on failure.
    bool finish();
    // Renames the finished file over the target; false with errno set on failure.
    bool commit();
    // Removes the new file; the target stays as it was.
    void discard();

    const std::string& tempPath() const { return temp_; }

  private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool finished_ = false;
};
