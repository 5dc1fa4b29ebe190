// readIndex: loads an area's index file into its message list, with kill marks and the read
// marks stored in the bookmark file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TMsgCollection;
struct TIndexEntry;

// Fills the (empty) message list from the index file, read in one go into the list's arena
// where its entries and their texts stay, marks the messages the session's kill lists match, and
// ORs in each message's stored mark byte from the bookmark file at 'runOffset' (byte i to the i-th
// message in list order). 1 loaded; 0 failed (reported): a missing index file, a damaged line (the
// lines before it stay in the list), a bookmark file missing or ending inside the run, or memory
// running low.
//
// 'runLength' is the number of bookmark bytes the area owns (areaRunLength); an index holding
// more messages than that is refused as damaged, so its marks can never spill into the next
// area's. A negative 'runLength' does not check.
int readIndex(TMsgCollection& list, const std::string& idxPath, const std::string& bookmarkPath,
              int64_t runOffset, long runLength = -1);

// Parses one index line (its newline included) into 'entry'; false when the line is damaged: a
// tab or the newline missing, an offset that is no decimal number of 0 or more, or a length text
// longer than 10 characters. An empty last field gives the lines text "-".
bool parseIndexLine(std::string_view line, TIndexEntry& entry);
