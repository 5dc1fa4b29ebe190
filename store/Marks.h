// The read marks of an area in the bookmark file: storing a message list's marks, and marking a
// whole area read or unread.
#pragma once

#include "ui/Collection.h"

#include <cstdint>
#include <string>

class TAreaCollection;
class TMsgCollection;

// The file is only ever updated in place ("r+b"): never created here, never shortened.

// Writes the mark byte of every entry at runOffset + its filePos, so the marks stay with their
// messages whatever the list order. Entries without a filePos, and places that no entry holds,
// are left alone; an empty list writes nothing. False when the file cannot be opened or a write
// fails (reported).
bool writeMarks(const std::string& bookmarkPath, TMsgCollection& list, int64_t runOffset);

// Sets (read) or clears (unread) msgRead in every stored byte of the area's run, leaving the
// other bits alone. False when the file cannot be opened or the run cannot be read or written
// whole (reported; the bytes before the failure are changed).
bool markArea(const TAreaCollection& areas, ccIndex area, bool read,
              const std::string& bookmarkPath);

// The messages of the areas that are neither read nor killed, by the marks of the bookmark file:
// a message whose byte is missing (no file, or a file cut short) counts as not read.
long unreadMessages(const TAreaCollection& areas, const std::string& bookmarkPath);

// The area list window's Mark Read / Mark Unread: asks "Set all messages in %s to read?" or
// "Mark all messages in %s as un-read?" and marks the area when the answer is Yes. True when it
// was marked.
bool confirmMarkArea(const TAreaCollection& areas, ccIndex area, bool read,
                     const std::string& bookmarkPath);
