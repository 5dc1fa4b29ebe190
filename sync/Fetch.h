// The fetch command: new mail and news into one packet in the download directory, then the
// read state moved on. Returns the exit status: 0 done, 1 partly done, 2 nothing could be done.
#pragma once

#include "sync/Progress.h"

#include <string>

struct FetchOptions {
    std::string configPath; // sync.conf
    std::string setupPath;  // KELVARA.CFG
};

int runFetch(const FetchOptions& options, Progress& progress);
