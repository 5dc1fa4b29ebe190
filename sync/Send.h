// The send command: every reply archive of the upload directory, oldest first, delivered (news
// posted, mail sent, orders carried out) and moved to the directory "sent" beside it once every
// entry was accepted or refused for good. Returns the exit status: 0 done, 1 partly done, 2
// nothing could be done.
#pragma once

#include "sync/Progress.h"

#include <string>

struct SendOptions {
    std::string configPath; // sync.conf
    std::string setupPath;  // KELVARA.CFG
};

int runSend(const SendOptions& options, Progress& progress);
