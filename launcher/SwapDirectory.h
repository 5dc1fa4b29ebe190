// Where the swap file goes: TMP, TEMP, the current directory, the root directory.
#pragma once

#include <string>
#include <vector>

// The candidates in the order they are tried: the values of TMP and TEMP (when set), the
// current directory and "/".
std::vector<std::string> swapCandidates();

// The first candidate that is an existing directory we may create files in, as an absolute path
// ending in '/'; empty when none is.
std::string swapDirectory(const std::vector<std::string>& candidates);
std::string swapDirectory();
