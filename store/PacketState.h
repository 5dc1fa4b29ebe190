// The packet state file KELVARA.DAT (which packet is open, its areas, where the reading stopped),
// the bookmark file in use, and Restore Indexes, which rebuilds every index of the packet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TAreaCollection;

// What KELVARA.DAT keeps besides the areas.
struct TPacketState {
    int16_t areaIndex = 0;
    int16_t msgIndex = 0;
    std::string packetName; // full path of the packet archive; empty when none is known
};

// The bookmark file in use; set before every indexing and every reading.
extern std::string bookmarkPath;

// Reads the bytes of a packet state file ('path' names it in messages). The reading position
// and a packet name that is not empty replace those in 'state'; every area whose three lines
// are all there is appended to 'areas'. True when the head was whole and at least one area
// was read. A wrong signature is reported, and so is memory running low.
bool readPacketState(std::string_view bytes, const std::string& path, TPacketState& state,
                     TAreaCollection& areas);
// The bytes of a packet state file for 'state' and the areas (none when 'areas' is null).
//
// Layout: the 35-byte signature, areaIndex and msgIndex (16-bit little-endian), the packet name
// in an 80-byte field ending in a zero byte, then three lines per area (title cut to 79 bytes,
// message path, index path). A name longer than 79 bytes fills the field with its first 80
// bytes and goes on up to a zero byte after it; paths are written whole however long.
std::string packetStateBytes(const TPacketState& state, const TAreaCollection* areas);

// Loads KELVARA.DAT of 'workDir' into a new global area list (areaList) and 'state'. True when
// the file was read and holds at least one area; otherwise there is no area list. A missing file
// gives false without a message.
bool loadPacketState(const std::string& workDir, TPacketState& state);
// Rewrites KELVARA.DAT of 'workDir' whole from the global area list and 'state', through a new
// file renamed into place, so that a failed save leaves the previous file. False when it failed
// (reported).
bool savePacketState(const std::string& workDir, const TPacketState& state);
// Destroys the global area list.
void freeAreaList();

// The packet's bookmark file: its file name cut at the first '.', with ".BKM", in 'workDir'; an
// existing file whose name differs only in case is taken.
std::string packetBookmarkPath(std::string_view packetName, const std::string& workDir);

// The file work of Restore Indexes: indexes AREAS of 'workDir' afresh into a new global area
// list with "remake.bkm" in 'workDir' as the bookmark file (all marks cleared), names the packet
// "REMAKE" in 'downloadDir' and puts the reading position to the start; saves the packet state
// when the indexing succeeded and destroys the area list. The result of indexPacket.
int restoreIndexes(const std::string& workDir, const std::string& downloadDir, TPacketState& state);
