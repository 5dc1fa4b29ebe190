// New Packet: choose a packet ZIP in the download directory, unpack it into a private directory
// and check it there, then put it in place of the previous packet's files and index it.
#pragma once

#include <cstdint>
#include <string>

class TApplication;
class TAreaCollection;

// The command for the application's reading position (set to the start of the new packet). 0
// when a packet was unpacked and indexed; otherwise 1 (nothing done, the packet refused, indexing
// failed, or the packet holds no messages), the unpacker's exit code, or -1 when it could not be
// started. A packet refused at any point leaves the previous one as it was. The current directory
// is the same afterwards on every path. 'loadKillLists' loads the kill lists for the indexer's kill
// test just before indexing; they stay loaded for the caller to release.
int newPacket(TApplication& app, int16_t& areaIndex, int16_t& msgIndex, void (*loadKillLists)());

// Whether the packet of the work directory may make way for a new one: yes when there is none or
// all its messages are read (or killed); otherwise the user is asked "N messages not read yet.
// Replace the packet?", No being the default.
bool replacePacket(const std::string& workDir);

// Removes the files of the packet whose areas are given (message and index files, AREAS) and its
// bookmark file, only where they lie in the work directory and are not the program's own files.
// A file already gone is no failure; the first other failure is reported.
void removePacketFiles(const TAreaCollection& areas, const std::string& bookmark,
                       const std::string& workDir);
