// The setup record (directories, programs and message options) and the setup file KELVARA.CFG
// that keeps it together with the palette in use and the reading position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TPalette;

// The Directories & Utilities block: five NUL-terminated texts of at most 79 bytes.
struct SetupPaths {
    char downloadDir[80];
    char uploadDir[80];
    char workDir[80];
    char foldersDir[80];
    char editorPath[80];
};

// The Message Options block.
struct MessageOptions {
    char newsQuoteFormat[41];
    char mailQuoteFormat[41];
    char quoteChars[3];     // '_' stands for a blank
    int16_t quoteInitials;  // 0 none, 1 the author's initials
    int16_t readingStyle;   // 0 back to the list, 1 next message until Esc
    int16_t threadingStyle; // 0 normal, 1 don't sort on Re:, 2 don't display Re:, 3 depth
};

struct SetupRecord {
    SetupPaths paths;
    MessageOptions options;
};

extern SetupRecord setup;

// The stored form of the blocks, which is also the data record of their dialogs: the fields in
// order, little-endian, without padding.
constexpr size_t setupPathsSize = 400;
constexpr size_t messageOptionsSize = 91;
void packPaths(const SetupPaths& paths, char* out);          // setupPathsSize bytes
void unpackPaths(const char* in, SetupPaths& paths);         // setupPathsSize bytes
void packOptions(const MessageOptions& options, char* out);  // messageOptionsSize bytes
void unpackOptions(const char* in, MessageOptions& options); // messageOptionsSize bytes

// The whole setup file for the given record, palette and reading position. The palette is
// stored as a length byte and that many entries (at most 255).
std::string setupFileBytes(const SetupRecord& record, const TPalette& palette, int16_t areaIndex,
                           int16_t msgIndex);

enum class SetupReadResult {
    accepted, // the signature matched; whatever the bytes held was read
    rejected, // shorter than the compared signature, or different in it; nothing was changed
};

// Reads a setup file's bytes over the record, palette and reading position. Fields the bytes do
// not reach keep their values, byte for byte. The palette keeps its size: the file's entries
// take the places of the palette in use (so the fields after them are where this program writes
// them), and only the first n of them are taken, n being the file's length byte. Every text
// field comes back NUL-terminated and NUL-padded.
SetupReadResult readSetupBytes(std::string_view bytes, SetupRecord& record, TPalette& palette,
                               int16_t& areaIndex, int16_t& msgIndex);

// Where the setup lives: the file and the pieces of the program it holds.
struct SetupStore {
    std::string path;
    SetupRecord& record;
    TPalette& palette;
    int16_t& areaIndex;
    int16_t& msgIndex;
};

// Reads the setup file into the store; true when a file with a good signature was read. No
// file: the defaults are written. A rejected file is reported, and the defaults written over it.
bool loadSetup(const SetupStore& store);
// Puts the default options and reading position into the store and writes the file.
void setDefaults(const SetupStore& store);
// Writes the whole file; a failure is reported and gives false.
bool saveSetup(const SetupStore& store);

// The setup file's and the help file's paths, chosen at start.
extern std::string setupPath;
extern std::string helpPath;
// The directory of the running executable, ending in '/'.
std::string programDirectory();
