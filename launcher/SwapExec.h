// The swapping launcher of kelvaras: runs a child program with the program's memory image
// swapped out to a file, so that the child gets the memory, and brings the image back.
#pragma once

// Swap flags. Expanded and extended memory are never present here: the file is the medium.
constexpr unsigned useEms = 0x0001;
constexpr unsigned useXms = 0x0002;
constexpr unsigned useFile = 0x0004;
constexpr unsigned xmsFirst = 0x0010;
constexpr unsigned hideFile = 0x0040;        // the swap file's name begins with '.'
constexpr unsigned createUnique = 0x0080;    // set by the launcher: the name is made unique
constexpr unsigned noPrealloc = 0x0100;      // do not reserve the swap file's size
constexpr unsigned checkNet = 0x0200;        // ... nor on a network file system
constexpr unsigned keepEnvironment = 0x4000; // set by the launcher: the child inherits ours

// Needed memory (16-byte paragraphs) meaning "always swap".
constexpr unsigned alwaysSwap = 0xFFFF;

// Results besides the child's exit code 0-255.
constexpr int swapBreak = 0x0100;          // + the signal that killed the child
constexpr int swapNoMedium = 0x0101;       // no usable swap directory, or the file failed
constexpr int swapNotFound = 0x0200;       // + minus findProgram's result
constexpr int swapStartFailed = 0x0300;    // + errno of the start
constexpr int swapNoEnvironment = 0x0400;  // no memory for the environment copy
constexpr int swapNotReserved = 0x0500;    // never here: the medium is reserved when chosen
constexpr int swapMapUnreadable = 0x0501;  // the memory map cannot be read or swapped
constexpr int swapWriteFailed = 0x0502;    // writing the image out failed
constexpr int swapBadRedirection = 0x0600; // + errno opening a redirection file; 0: malformed

// Runs 'program' (a path or a name looked up in PATH; null or empty: the command interpreter)
// with 'parameters' as its command tail (null: empty), which is split into arguments at blanks
// with double quotes grouping and may hold redirections. 'environment' is the child's
// environment ("NAME=value" strings ending in a null pointer), null to inherit ours.
// With flags 0 the child replaces the program. Otherwise the image is swapped out when
// 'neededParagraphs' is alwaysSwap or at least the memory available, and useFile is among the
// flags; a failure before the child starts leaves the program as it was and returns a code.
int swapExec(const char* program, const char* parameters, unsigned flags, unsigned neededParagraphs,
             char* const* environment);

// A line of text for a result of 0x0101 and above that is not the child's own end; empty for
// the others.
const char* swapResultText(int result);
