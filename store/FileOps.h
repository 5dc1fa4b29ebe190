// Small operations on message files and the platform: removing a byte range, appending a file,
// dropping a final Ctrl-Z, CR LF to LF, a big-endian length, closing a written file with its
// report, the current directory, the printer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Removes the bytes [from, to) of a file the caller holds open for update; 'to' beyond the end
// counts as the end. Works on the file's descriptor, after flushing the stream; whenever the
// stream could be flushed it is then positioned at the start of the file. False on failure
// (reported: "Unable to delete message" when nothing was changed, "Error in deleting message." when
// the file could not be cut).
bool deleteRange(std::FILE* file, int64_t from, int64_t to);

// Copies the source to the end of the destination (append) or over it. True when the source was
// read to its end and written whole (an open failure is reported).
bool copyFile(const std::string& destPath, const std::string& sourcePath, bool append);

// Cuts one final Ctrl-Z (26) off the file. False when the file cannot be opened.
bool stripCtrlZ(const std::string& path);

// Turns CR LF into LF, in place, reading the file in pieces of at most 256 bytes (a line or a
// part of a longer one); a pair split between two pieces stays. The number of pieces, 0 when
// the file cannot be opened.
long crlfToLf(const std::string& path);

// Writes the value as four bytes, most significant first; false when that failed.
bool putLength32(std::FILE* stream, uint32_t value);

// Reports "Unable to write to PATH" with the system error text of 'err'.
void reportWriteFailure(const std::string& path, int err);

// Closes a file the caller has written to. 'ok' tells whether the writing went well and 'err' is
// the errno of its failure; a failing close is a failure too. The first failure is reported as
// reportWriteFailure does; true when there was none.
bool closeWritten(std::FILE* file, const std::string& path, bool ok, int err);

// Makes 'path' the current directory; false when that failed.
bool changeDir(const std::string& path);

// Whether the print spooler (lpr on PATH) is there; while it is not, says so ("Printer error: lpr,
// the print spooler, was not found on PATH") with OK (try again) and Cancel. False when the
// user gave up.
bool printerReady();
