// Delete and Edit Message of the message list: the question, the editor on a temporary copy of
// the message, and the change of the area's files (message file, index, marks); afterwards the
// session leaves the area, whose list no longer matches its file.
#pragma once

#include "ui/Collection.h"

#include <string>

class TAreaCollection;
struct TIndexEntry;

enum class MessageChange {
    declined, // the user said No: nothing changed
    failed,   // reported; the files are as they were
    done,     // the area's title holds its new count
};

// While replies are reviewed a change sets repliesChanged; in the packet the packet state file is
// saved with the new count at once.
MessageChange deleteMessage(TAreaCollection& areas, ccIndex areaIndex, TIndexEntry& entry);
MessageChange editMessage(TAreaCollection& areas, ccIndex areaIndex, TIndexEntry& entry);

// The kind letter of the area's message file: 'b' for the folders and the replies; for the
// packet the first letter of the kind its line in AREAS of 'workDir' gives. '\0' when no line of
// AREAS names the message file (reported).
char areaKind(const std::string& msgPath, int16_t mode, const std::string& workDir);
