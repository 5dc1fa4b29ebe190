// Deleting one message of an area's message file, or replacing its text, in the framing of the
// area's kind; the area's index is rebuilt and its run of mark bytes in the bookmark file is
// realigned, so that every mark of this and of later areas stays with its message.
//
// Nothing is changed in place: the new message file, index file and bookmark file are each
// written in full beside the old ones and only then renamed over them, message file first. A
// failure before the renames (a full disk, a failed write) leaves all three files as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TIndexEntry;

// The area whose message changes, and where its marks are.
struct TAreaFiles {
    std::string msgPath;
    std::string idxPath;
    char kind = 'b';          // 'u' rnews, 'm' mbox, 'M' MMDF, 'b'/'B' binary
    std::string bookmarkPath; // the bookmark file of the reading
    int64_t runOffset = 0;    // where the area's marks begin in it
    long runLength = 0;       // how many mark bytes the area owns
};

// The bytes that replace part of a message file: [start, end) becomes 'bytes'.
struct TSplice {
    int64_t start = 0;
    int64_t end = 0;
    std::string bytes;
};

// Where a message's frame lies and what takes its place: with no text, the message and its
// separator go (MMDF: with the delimiters that follow it, so that the next message keeps one
// opening delimiter); with a text, the message becomes that text framed as the kind wants (a new
// length for binary and rnews; for mbox and MMDF a final newline is added when missing, and in
// mbox a body line starting "From " is written ">From "). None when the file does not hold the
// separator the kind expects before the message.
std::optional<TSplice> messageSplice(const std::string& msgPath, char kind,
                                     const TIndexEntry& entry,
                                     const std::optional<std::string>& newText);

// How a change failed, for the report.
enum class ChangeReport {
    deleting, // "Unable to delete message\n%s"
    editing,  // "Error changing message in %s\n%s"
};

// Applies the splice to the area's files as described at the top. The area's new message count
// (0 when no message is left: the index file is removed then), or -1 on failure (reported; the
// files are as they were).
long applySplice(const TAreaFiles& area, const TSplice& splice, ChangeReport how);

// The marks of the area after the splice. 'oldOffsets' are the messages of the old index in file
// order and 'oldRun' their mark bytes (missing bytes count as 0); 'newOffsets' those of the new
// index. A message outside the replaced bytes keeps its byte; a message inside the new bytes
// (the edited message, or every piece of it) gets the bytes of the old messages that were
// inside the replaced ones; any other 0.
std::string realignedRun(const std::string& oldRun, const std::vector<int64_t>& oldOffsets,
                         const std::vector<int64_t>& newOffsets, const TSplice& splice);
