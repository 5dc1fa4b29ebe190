// fileInDir: places a file name in a directory of the setup.
#pragma once

#include <string>
#include <string_view>

// The file name of 'path' (the part after its last '/') placed in 'dir'. A '/' is put between
// them unless 'dir' ends in one; an empty 'dir' is the current directory, so the bare name is
// returned. Paths are never cut, however long.
std::string fileInDir(std::string_view path, std::string_view dir);
