// What of a packet ZIP may be unpacked: a packet comes from a remote host, so only plain files
// with plain names that land in the work directory and leave the program's own files alone are
// taken; the rest is left out and named to the user.
#pragma once

#include "sys/ZipDirectory.h"

#include <string>
#include <string_view>
#include <vector>

struct PacketContents {
    std::vector<std::string> take;    // names to unpack, each once, in archive order
    std::vector<std::string> leftOut; // names left out, in archive order
};

PacketContents choosePacketEntries(const std::vector<ZipEntry>& entries);

// Whether a name, ignoring letter case, is one of the program's own files in the work directory
// (KELVARA.*, the reply packet REPLIES, R0.MSG, R1.MSG, R2.MSG, bookmark files *.BKM), which
// neither a packet nor the removal of the previous one may touch.
bool isProgramFile(std::string_view name);

// Whether a name may become a file of the work directory: printable ASCII without '/' or '\',
// not starting with '.' or '-', and free of the characters unzip reads as patterns.
bool isPlainName(std::string_view name);

// The unpacker's command line: unzip -o PACKET NAME... -d DIRECTORY.
std::vector<std::string> unpackerArguments(const std::string& packet,
                                           const std::vector<std::string>& names,
                                           const std::string& directory);

// The text naming what was left out, for the message box.
std::string leftOutText(const std::vector<std::string>& names);
