// Where packets go and replies come from: the download and upload directories of Kelvara's setup
// file KELVARA.CFG, chosen as Kelvara chooses it (--setup, $KELVARA_SETUP, beside the program, the
// configuration directory).
#pragma once

#include <optional>
#include <string>

// The setup file Kelvara would use, given the --setup option (empty when not given).
std::string kelvaraSetupPath(const std::string& option);

// The download directory the setup file names (empty: the current directory). A missing or
// foreign file gives nullopt with 'error' set.
std::optional<std::string> downloadDirectory(const std::string& setupPath, std::string& error);

// The upload directory the setup file names (empty: the current directory), where Kelvara packs
// the reply archives.
std::optional<std::string> uploadDirectory(const std::string& setupPath, std::string& error);
