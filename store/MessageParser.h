// Splitting a message file into messages: parseMessage reads one message of any of the four
// kinds (rnews 'u', mbox 'm', MMDF 'M', binary 'b'/'B') and its header fields.
#pragma once

#include <optional>
#include <string_view>

class TFileScanner;
class TIndexCollection;

// Reads the message at the scanner's position and appends its TIndexEntry; the scanner is then
// at the start of the next message. 1 when a message was read; 0 at the end of the area: the end
// of the file, a separator that does not match, a header not ended by an empty line before the
// end of the file, or a kind letter outside the table.
//
// Every stated length is bounded by the file: a length that runs past the end of the file is cut
// at it, so each entry's offset + length lies inside the file and the scan only moves forward.
// The entry's length text is the decimal length that was used.
int parseMessage(TFileScanner& in, TIndexCollection& entries, char kind);

// The value of a header line that starts with 'name' (compared exactly), or none. The value
// starts one character after the name (that character is not examined) and ends at the first
// newline (or NUL byte); its tabs, vertical tabs, form feeds and carriage returns are turned into
// blanks in the line itself.
std::optional<std::string_view> headerValue(char* line, size_t length, std::string_view name);
