// The Message-IDs the servers accepted, one a line, kept with the sync state (not per archive):
// an entry packed again into a later archive is found here and not sent a second time. Each ID
// is written and flushed to disk as soon as the server has accepted its entry.
#pragma once

#include <set>
#include <string>

class SendJournal {
  public:
    // Reads the journal at 'path' (none yet is an empty one). A last line cut off by a crash
    // counts as not written. False with 'error' set when it exists but cannot be read.
    bool open(const std::string& path, std::string& error);
    bool contains(const std::string& id) const { return ids_.count(id) != 0; }
    // Appends the ID and flushes it to disk. On a failure the file is cut back to what it was
    // and 'error' says why.
    bool add(const std::string& id, std::string& error);

  private:
    std::string path_;
    std::set<std::string> ids_;
    bool directorySynced_ = false;
};
