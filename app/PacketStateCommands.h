// The packet state as the commands use it: loading and saving KELVARA.DAT with the application's
// reading position and packet name, and the Restore Indexes command with its status window.
#pragma once

#include "store/PacketState.h"

class TReaderApp;

// True when KELVARA.DAT gave an area list (the global areaList); the reading position and the
// packet name come from the file.
bool loadPacketState(TReaderApp& app);
void savePacketState(TReaderApp& app);
// Rebuilds every index of the packet in the work directory; all marks start again from zero.
void restoreIndexes(TReaderApp& app);
