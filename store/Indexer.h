// The indexer: reads an area list (AREAS, the folder list or REPLIES), indexes each area's
// message file into its index file, builds the area list and writes a fresh bookmark file.
#pragma once

#include "sys/FileInDir.h"

#include <optional>
#include <string>
#include <string_view>

class TAreaCollection;
class TIndexCollection;

// Indexes every area of the list file 'listName' in 'dir' and appends the areas to 'areas'.
// 1 done; 0 the bookmark file could not be created; -1 the list file could not be read or memory
// ran low. Failures are reported through the store's reporter; the spinner ticks once per
// indexed area.
int indexPacket(TAreaCollection& areas, const std::string& bookmarkPath, const std::string& dir,
                const std::string& listName);

// Indexes one message file. The number of messages (1 or more) with the index file written; 0
// when the message file cannot be opened or holds no message (no index file is written then);
// -1 when the index file cannot be created or written (reported).
long indexArea(const std::string& msgPath, const std::string& idxPath, char kind);

// The longest index line readIndex takes, its newline included.
constexpr size_t maxIndexLine = 541;

// Appends the index line of 'entry' ("%ld\t%s\t%s\t%s\t%s\t%s\t%s\n": offset, subject, from,
// date, length, thread marks, lines) to 'out'. When the line would be longer than maxIndexLine,
// the longest of subject, from, date and lines are shortened (at a character boundary of UTF-8
// text) until it fits, so that every line written can be read back.
struct TIndexEntry;
void appendIndexLine(const TIndexEntry& entry, std::string& out);

// The fields of an area list line.
struct AreasLine {
    std::string_view prefix;
    std::string_view name;
    std::string_view kind; // to the end of the line, its newline included
};
// Splits a line at its first two tabs; none when either is missing.
std::optional<AreasLine> splitAreasLine(std::string_view line);
