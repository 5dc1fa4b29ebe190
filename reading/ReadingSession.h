// The reading session: the area chooser, the message list of each area and the messages opened
// from it, the read marks written back when an area is left, and Read Stored over the folders.
#pragma once

#include "reading/MsgListDialog.h"

#include <cstdint>
#include <string>
#include <string_view>

class TAreaCollection;
class TMsgCollection;

// The reading position the session moves (the application's areaIndex and msgIndex).
struct TReadingPosition {
    int16_t& areaIndex;
    int16_t& msgIndex;
};

// How the message list of an area was left.
struct TAreaResult {
    // The list's end code (listLeave, listDelete, listEdit or listSort of MsgListDialog.h), or
    // listNotShown.
    uint16_t code = listLeave;
    // For listDelete and listEdit: whether the change was made, and the file position of the
    // message it worked on.
    bool changed = false;
    int64_t changedOffset = -1;
};

// Runs one session over the areas with the current readMode and reading position; returns when
// the user leaves the area chooser or declines to start over. The caller owns the area list.
void runReadingSession(TReadingPosition position, TAreaCollection& areas);

// Read Stored News: indexes the folders afresh and reads them; "No saved mail to read" when
// there is none.
void readStored(TReadingPosition position);

// Shows the message list of one area titled 'titlePrefix' and the area's name, and the messages
// opened from it, until the user leaves it or no unread message is left. 'msgIndex' is the
// focused message, before and after. A list without messages is not shown (code 11).
TAreaResult readArea(int areaIndex, int16_t& msgIndex, TAreaCollection& areas, TMsgCollection& list,
                     std::string_view titlePrefix);

// Writes the marks held in memory for the area open in the session, so that a change of its
// files (Delete and Edit Message) starts from them. Does nothing outside an open area.
void storeOpenAreaMarks();

// The bookmark file of a session over the given source (0 the packet, 1 the folders, 2 the
// replies).
std::string sessionBookmarkPath(int16_t mode);

// What the reading session reads: the packet, the folders or the reply packet.
constexpr int16_t readPacket = 0;
constexpr int16_t readFolders = 1;
constexpr int16_t readReplies = 2;
extern int16_t readMode;
