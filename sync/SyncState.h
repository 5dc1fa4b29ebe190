// Where kelvara-sync keeps what it remembers (beside its setup file: mail.state, the newsrc, the
// journal of sent entries, the messages owed to the user), and the lock that keeps a fetch and
// a send, from cron and by hand, from changing it at the same moment.
#pragma once

#include "sync/Progress.h"
#include "sync/SyncConfig.h"
#include "sys/DirectoryLock.h"

#include <string>

// The directory of the setup file, with a trailing '/' (empty: the current directory).
std::string stateDirectory(const std::string& configPath);

// The .newsrc of the setup, else "newsrc" in the state directory.
std::string newsrcPath(const SyncConfig& config, const std::string& stateDir);

// The file a path names, its symbolic links followed; the path itself when it names none yet.
std::string resolvedPath(const std::string& path);

// Takes the lock of the .newsrc 'newsrcFile' (resolved), a lock file beside it named after it,
// so that two setups naming one .newsrc never fetch from it at the same moment. Waits as
// lockState does; false after the fault was reported.
bool lockNewsrc(DirectoryLock& lock, const std::string& newsrcFile, Progress& progress);

// Takes the state lock, waiting a few seconds for another kelvara-sync. False after the fault
// was reported.
bool lockState(DirectoryLock& lock, const std::string& stateDir, Progress& progress);
