// Writing SOUP packets: messages framed for each kind of message file, the AREAS list, and the
// ZIP archive a packet travels in. Streams, so that packets of any size can be made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soupgen {

// One message: header lines without their line ends, and the body with LF line ends (its last
// line may lack one). The envelope is the rest of an mbox "From " line ("sender date"); it is
// written for the Unix mailbox kind (where it is required) and for binary mail ('b').
struct Message {
    std::vector<std::string> header;
    std::string body;
    std::string envelope;

    // Appends the header line "name: value".
    void add(std::string_view name, std::string_view value);
    // The message as stored: the header lines, an empty line, the body.
    std::string text() const;
};

// The lines of a body as a Lines header counts them; a last line without a newline counts.
size_t countLines(std::string_view body);

// How a message file of a kind delimits its messages, from the kind's first letter.
enum class Framing {
    rnews,  // 'u': "#! rnews LENGTH" line, then LENGTH bytes
    mbox,   // 'm': "From sender date" line, body lines "From " escaped as ">From ", empty line
    mmdf,   // 'M': message between two lines of four Ctrl-A bytes
    binary, // 'b' (mail, with its envelope line), 'B' (news): 4-byte big-endian length, bytes
};
std::optional<Framing> framingOf(char kindLetter);

// Appends the message framed for the kind to 'out'. False, with the reason in 'error', when the
// kind is unknown or the message cannot be framed in it: an mbox message without an envelope,
// an MMDF message holding a delimiter line or beginning with an empty line, a binary message of
// 4 GiB or more.
bool frameMessage(char kindLetter, const Message& message, std::string& out, std::string& error);

// The AREAS line of an area: "prefix TAB name TAB kind LF".
std::string areasLine(std::string_view prefix, std::string_view name, std::string_view kind);

// Writes one message file, message by message.
class MessageFileWriter {
  public:
    MessageFileWriter() = default;
    ~MessageFileWriter();
    MessageFileWriter(const MessageFileWriter&) = delete;
    MessageFileWriter& operator=(const MessageFileWriter&) = delete;

    // Creates (or empties) the file; the kind's first letter decides the framing.
    bool open(const std::string& path, char kindLetter);
    bool add(const Message& message);
    // Flushes and closes; false when a write failed.
    bool close();

    bool isOpen() const { return file_ != nullptr; }
    uint64_t count() const { return count_; }
    uint64_t bytes() const { return bytes_; }
    const std::string& error() const { return error_; }

  private:
    bool fail(const std::string& what);

    std::FILE* file_ = nullptr;
    std::string path_;
    char kind_ = 0;
    uint64_t count_ = 0;
    uint64_t bytes_ = 0;
    std::string frame_;
    std::string error_;
};

// Writes a packet into a directory: the areas one after another, each into the message file of
// the next prefix ("0000000.MSG", "0000001.MSG", ...), then AREAS.
class PacketWriter {
  public:
    // The directory is created when missing.
    explicit PacketWriter(std::string directory);

    // Ends the current area and starts the next. The name and the kind must be non-empty and
    // hold no tab or line end. A kind of unknown first letter may be listed, but then gets no
    // messages.
    bool beginArea(const std::string& name, const std::string& kind);
    bool add(const Message& message);
    // Ends the last area and writes AREAS.
    bool finish();

    const std::string& directory() const { return dir_; }
    // File names inside the directory: AREAS (once written), then the message files in order.
    std::vector<std::string> files() const;
    uint64_t bytes() const { return bytes_ + current_.bytes(); }
    const std::string& error() const { return error_; }

  private:
    bool endArea();
    bool fail(const std::string& what);

    std::string dir_;
    std::string areas_;
    std::vector<std::string> messageFiles_;
    MessageFileWriter current_;
    bool areasWritten_ = false;
    bool failed_ = false;
    uint64_t bytes_ = 0;
    std::string error_;
};

// An area held whole in memory.
struct Area {
    std::string name;
    std::string kind;
    std::vector<Message> messages;
};

// Writes the areas into the directory; 'files' gets the names written (as PacketWriter::files).
bool writePacket(const std::string& directory, const std::vector<Area>& areas,
                 std::vector<std::string>& files, std::string& error);

// Packs the files of the directory into a new ZIP archive (an existing one is replaced) by
// running `zip` from PATH. A non-zero 'stamp' first sets the files' times to it, so that the
// same packet always gives the same archive.
bool zipPacket(const std::string& directory, const std::vector<std::string>& files,
               const std::string& zipPath, std::string& error, std::time_t stamp = 0);

} // namespace soupgen
