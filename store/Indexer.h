// The indexer: reads an area list (AREAS, the folder list or REPLIES), indexes each area's
// message file into its index file, builds the area list and writes a fresh bookmark file.
#pragma once

#include "sys/FileInDir.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TAreaCollection;
class TIndexCollection;

// How an area list is read.
struct IndexOptions {
    // A packet's AREAS in the work directory: no area may name one of the program's own files,
    // and the message files, which only this program (holding the work directory's lock)
    // changes, are seen in place through a mapped window rather than copied.
    bool packetList = false;
    // When set, the only message files the areas may read (names in the list's directory, any
    // letter case): the files the packet brought. An area naming another counts as one whose
    // message file is missing.
    const std::vector<std::string>* messageFiles = nullptr;
    // When set, told whether the list ended at a corrupt line.
    bool* listCorrupt = nullptr;
};

// Indexes every area of the list file 'listName' in 'dir' and appends the areas to 'areas'.
// 1 done; 0 the bookmark file could not be created; -1 the list file could not be read or memory
// ran low. Failures are reported through the store's reporter; areas of an unknown kind, and
// areas whose file prefix is no plain name, are left out and named in one message each. The
// directory is read at most once, however many areas the list holds. The spinner ticks once per
// indexed area.
int indexPacket(TAreaCollection& areas, const std::string& bookmarkPath, const std::string& dir,
                const std::string& listName, const IndexOptions& options = {});

// Sets the kind (mail or news) of every area of 'areas' from the list file 'listName' in 'dir',
// matching the areas by their message file's name (any letter case): the areas of a packet
// loaded from the packet state, which keeps no kinds. Areas the list does not name, and all of
// them when it cannot be read, are left as they are.
void readAreaKinds(TAreaCollection& areas, const std::string& dir, const std::string& listName);

// Indexes one message file. The number of messages (1 or more) with the index file written; 0
// when the message file cannot be opened or holds no message (no index file is written then);
// -1 when the index file cannot be created or written (reported). 'inPlace' maps the file
// rather than reading it: only for files no other program may cut short meanwhile (a mapped
// file cut short would fault).
long indexArea(const std::string& msgPath, const std::string& idxPath, char kind,
               bool inPlace = false);

// The longest index line readIndex takes, its newline included.
constexpr size_t maxIndexLine = 541;

// Appends the index line of 'entry' ("%ld\t%s\t%s\t%s\t%s\t%s\t%s\n": offset, subject, from,
// date, length, thread marks, lines) to 'out'. When the line would be longer than maxIndexLine,
// the longest of subject, from, date and lines are shortened (at a character boundary of UTF-8
// text) until it fits, so that every line written can be read back.
struct TIndexEntry;
void appendIndexLine(const TIndexEntry& entry, std::string& out);

// The longest area list line that counts, its newline included: the rest of a longer line is
// not read.
constexpr size_t maxAreasLine = 255;

// The fields of an area list line.
struct AreasLine {
    std::string_view prefix;
    std::string_view name;
    std::string_view kind; // to the end of the line, its newline included
};
// Splits a line at its first two tabs; none when either is missing.
std::optional<AreasLine> splitAreasLine(std::string_view line);
