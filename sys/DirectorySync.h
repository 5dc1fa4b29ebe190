// Making a rename survive a power cut: a rename changes the directory, and only a sync of the
// directory itself puts that change on the disk; until then a power cut may bring back the old
// name (the old file content, an archive moved away) while the next step already relied on it.
#pragma once

#include <string>

// The directory a path lies in ("." for a bare name, "/" for a name in the root).
std::string directoryOf(const std::string& path);

// Syncs the directory. False with errno set when it cannot be opened or synced.
bool syncDirectory(const std::string& dir);

// Moves the file 'from' into 'dir' as 'name', or 'name.1', 'name.2' ... when that is taken (never
// replacing a file), and syncs the directory it went to and the one it left. True with 'where'
// set to the new path; false with errno set when it could not be moved.
bool moveIntoDirectory(const std::string& from, const std::string& dir, const std::string& name,
                       std::string& where);
