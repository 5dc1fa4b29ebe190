// Whole files in memory and whole buffers to a descriptor: the one reader and the one writer the
// program's files share.
#pragma once

#include <string>
#include <string_view>

// Replaces 'bytes' with the whole file; false when it cannot be opened or read (a directory,
// for one), errno telling why.
bool readWholeFile(const std::string& path, std::string& bytes);

// Writes all of 'data', going on after short writes, interrupted calls and a full non-blocking
// descriptor; false on an error, errno telling which. Safe in a signal handler.
bool writeAll(int fd, std::string_view data);
