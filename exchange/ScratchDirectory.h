// Private working directories of the exchange (for unpacking a packet, for making a reply
// archive): made fresh inside the directory whose file system the result must land on, and gone
// again when the work is done.
#pragma once

#include <string>

// Makes '<dir>/<prefix>XXXXXX' with a unique name and returns its path; empty with errno set
// when it cannot be made. Directories of that prefix left behind by an interrupted run are
// removed first: they only ever hold copies.
std::string makeScratchDirectory(const std::string& dir, const std::string& prefix);

// Removes the directory and everything in it (links are removed, not followed).
void removeScratchDirectory(const std::string& path);
