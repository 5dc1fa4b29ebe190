// Where packets go: the download directory of Kelvara's setup file KELVARA.CFG (beside the
// program, or the file named with --setup).
#pragma once

#include <optional>
#include <string>

// KELVARA.CFG in the directory of the running program.
std::string defaultSetupPath();

// The download directory the setup file names (empty: the current directory). A missing or
// foreign file gives nullopt with 'error' set.
std::optional<std::string> downloadDirectory(const std::string& setupPath, std::string& error);
