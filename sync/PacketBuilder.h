// Building one SOUP packet: AREAS and a message file per area are written in a private
// directory inside the download directory, zipped there, and the archive renamed into the
// download directory under the next free name NEWSnnnn.ZIP, or over the packet it was added to
// (the one the last fetch made, still waiting untaken). Until then nothing of it is
// visible; whatever is left is removed when the builder goes away. The private directory is
// locked while the builder has it, so that the next fetch removes the leftovers of one that was
// killed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class PacketBuilder {
  public:
    PacketBuilder() = default;
    ~PacketBuilder();
    PacketBuilder(const PacketBuilder&) = delete;
    PacketBuilder& operator=(const PacketBuilder&) = delete;

    // Makes the private directory in 'downloadDir'. False with 'error' set.
    bool open(const std::string& downloadDir, std::string& error);

    // A new area: kind 'u' (rnews batch, one article each) or 'b' (binary, a 4-byte big-endian
    // length before each message). Its message file is made with the first message.
    size_t addArea(const std::string& name, char kind);
    // Appends one message, framed for its area's kind. False with 'error' set.
    bool addMessage(size_t area, std::string_view message, std::string& error);

    // Areas are dropped from 'areaCount' on, with their messages (a server whose part failed).
    size_t areaCount() const { return areas_.size(); }
    void dropAreasFrom(size_t areaCount);

    // Areas that hold at least one message, and their messages and bytes.
    size_t filledAreas() const;
    uint64_t messages() const;
    uint64_t bytes() const;

    // Writes AREAS (named as packetAreaNames names them). False with 'error' set.
    bool writeAreas(std::string& error);
    // The private directory (empty before open()).
    const std::string& directory() const { return dir_; }

    // Takes in the areas of 'waitingZip', a packet this program made, ahead of its own: an own
    // area of the same name and kind becomes one with the waiting area's messages first, the
    // others follow as areas of their own. False with 'error' set, the builder's areas as they
    // were (a waiting packet that is not whole is never added to).
    bool addWaiting(const std::string& waitingZip, std::string& error);

    // Writes AREAS, zips, and renames the archive into the download directory: over 'replacing'
    // when given (the waiting packet taken in), else under the next free name. 'packetName' gets
    // the name it took. Empty areas are left out.
    bool finish(std::string& packetName, std::string& error, const std::string& replacing = "");

  private:
    struct Area {
        std::string name;
        char kind;
        std::string file; // "0000001.MSG"
        uint64_t messages = 0;
        uint64_t bytes = 0;
    };
    bool openFile(size_t area, std::string& error);
    std::string newFileName();
    // Runs unzip -p for one member of 'zip' into 'path'. False with 'error' set.
    bool extract(const std::string& zip, const std::string& member, const std::string& path,
                 std::string& error);
    void closeFile();
    void removeFiles();

    std::string downloadDir_;
    std::string dir_; // the private directory; empty before open()
    std::vector<Area> areas_;
    size_t nextFile_ = 1;
    FILE* file_ = nullptr;
    int dirFd_ = -1; // the private directory, locked while this fetch runs
    size_t fileArea_ = SIZE_MAX;
};

// The names areas take in AREAS, so that New Packet takes every line: control bytes shown as
// '?', and a name too long for the line, or one taken already, cut and given "~N" to stay unique.
std::vector<std::string> packetAreaNames(const std::vector<std::string>& names);

// Text with CR LF line ends turned into LF, as message files keep it.
std::string toUnixLines(std::string_view text);
