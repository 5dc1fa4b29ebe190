// Which files an area list may name: an area list can come from a remote host, so its file
// prefixes are plain names, and a packet's may not name the program's own files.
#pragma once

#include <string_view>

// Whether a name, ignoring letter case, is one of the program's own files in the work directory
// (KELVARA.*, the reply packet REPLIES, R0.MSG, R1.MSG, R2.MSG, bookmark files *.BKM), which
// neither a packet nor the removal of the previous one may touch.
bool isProgramFile(std::string_view name);

// Whether an area's file prefix is a plain name in the list's directory: not empty, and without
// NUL, other control bytes or '/'.
bool isPlainPrefix(std::string_view prefix);

enum class AreaFilesCheck {
    usable,
    notPlain, // the prefix is no plain name
    ownFile,  // its message or index file would be one of the program's own files
};

// The check of one prefix; own files count only for a packet's area list.
AreaFilesCheck checkAreaFiles(std::string_view prefix, bool packetList);
