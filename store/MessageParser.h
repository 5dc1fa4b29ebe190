// Splitting a message file into messages: parseMessage reads one message of any of the four
// kinds (rnews 'u', mbox 'm', MMDF 'M', binary 'b'/'B') and its header fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TFileScanner;
class TIndexCollection;

// Reads the message at the scanner's position and appends its TIndexEntry; the scanner is then
// at the start of the next message. 1 when a message was appended; 0 at the end of the area: the
// end of the file, a separator that does not match (for rnews also one whose length is no
// number, or a negative one), a header not ended by an empty line before the end of the file,
// or a kind letter outside the table.
//
// Where each kind's message begins: rnews after the whole "#! rnews" line; mbox after the five
// bytes "From " (the rest of that line is the message's first line); MMDF after the delimiter
// lines of Ctrl-A bytes (and empty lines between them); binary after the four length bytes.
//
// Every length is bounded by the file: a stated length that runs past the end of the file is
// cut at it, so each entry's offset + length lies inside the file and the scan only moves
// forward. The entry's length text is the decimal length used. For the kinds with a stated
// length (rnews, binary) the header must end inside the message; a message whose header does
// not is passed over, and the area goes on with the next one.
int parseMessage(TFileScanner& in, TIndexCollection& entries, char kind);

// What parseMessage finds of one message. Kept from message to message by the indexer, so that
// its strings keep their room and a message costs no allocation.
struct TMessageFields {
    int64_t offset = 0;
    int64_t length = 0;
    int references = 0; // the thread marks: '<' of the first References line, at most 10
    std::string date, from, subject, lines;
};
// As parseMessage, filling 'fields' (all of them, afresh) instead of appending an entry.
int readMessage(TFileScanner& in, TMessageFields& fields, char kind);

// The value of a header line that starts with 'name' (compared exactly), or none. The value
// starts one character after the name (that character is not examined) and ends at the first
// newline (or NUL byte); its tabs, vertical tabs, form feeds and carriage returns are turned into
// blanks in the line itself.
std::optional<std::string_view> headerValue(char* line, size_t length, std::string_view name);
