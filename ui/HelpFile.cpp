#include "ui/HelpFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>

// The help file format (version 1). All numbers are little-endian, of the sizes given; nothing
// is padded. Offsets count bytes from the start of the file.
//
//   header, 24 bytes:
//     0   6  signature "UIHELP"
//     6   u16 version (1)
//     8   u32 size of the whole file in bytes
//     12  u32 number of contexts C
//     16  u32 offset of the context table
//     20  u32 number of topics T
//   context table, C entries of 8 bytes, in strictly ascending context order:
//     u16 help context, u16 zero, u32 offset of the topic
//   topic (each of the T distinct topic offsets of the context table; several contexts may
//   name one topic):
//     u32 number of paragraphs P
//     P times: u16 flags (bit 0: wrapped paragraph; a line kept as it stands without it),
//              u32 length L, L bytes of text (no line feed)
//     u32 number of cross-references R
//     R times: u32 offset in the topic text, u16 length, u16 target help context
//   The topic text is the paragraphs, each followed by a line feed; a cross-reference lies
//   inside one paragraph. Topics and the context table do not overlap.
//
// Every count and length is checked against the bytes that remain before anything is taken
// from it, so a damaged file is refused and never read past its end.

namespace {

class Reader {
  public:
    Reader(std::string_view bytes, size_t at) : data(bytes), pos(at) {}

    bool u16(uint16_t& v) {
        if (!has(2)) return false;
        v = static_cast<uint16_t>(byte(0) | byte(1) << 8);
        pos += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (!has(4)) return false;
        v = byte(0) | byte(1) << 8 | byte(2) << 16 | static_cast<uint32_t>(byte(3)) << 24;
        pos += 4;
        return true;
    }
    bool text(uint32_t length, std::string& out) {
        if (!has(length)) return false;
        out.assign(data.substr(pos, length));
        pos += length;
        return true;
    }
    // Whether 'count' records of 'size' bytes can still follow.
    bool fits(uint32_t count, size_t size) const { return count <= remaining() / size; }
    size_t remaining() const { return data.size() - pos; }
    size_t position() const { return pos; }

  private:
    bool has(size_t n) const { return n <= remaining(); }
    uint32_t byte(size_t i) const { return static_cast<uint8_t>(data[pos + i]); }

    std::string_view data;
    size_t pos;
};

// Reads the topic at 'offset'; 'end' becomes the offset just after it.
bool readTopic(std::string_view bytes, uint32_t offset, THelpTopic& topic, size_t& end) {
    if (offset < helpHeaderSize || offset >= bytes.size()) return false;
    Reader r(bytes, offset);
    uint32_t paragraphs = 0;
    if (!r.u32(paragraphs) || !r.fits(paragraphs, 6)) return false;
    std::vector<std::pair<uint32_t, uint32_t>> spans; // text offset and length of paragraphs
    uint32_t textOffset = 0;
    for (uint32_t i = 0; i < paragraphs; ++i) {
        uint16_t flags = 0;
        uint32_t length = 0;
        std::string text;
        if (!r.u16(flags) || !r.u32(length) || !r.text(length, text)) return false;
        if (text.find('\n') != std::string::npos) return false;
        spans.emplace_back(textOffset, length);
        textOffset += length + 1; // bounded by the file size, so it cannot overflow
        topic.addParagraph(std::move(text), (flags & 1) != 0);
    }
    uint32_t refs = 0;
    if (!r.u32(refs) || !r.fits(refs, 8)) return false;
    for (uint32_t i = 0; i < refs; ++i) {
        uint32_t at = 0;
        uint16_t length = 0, target = 0;
        if (!r.u32(at) || !r.u16(length) || !r.u16(target)) return false;
        bool inside = std::any_of(spans.begin(), spans.end(), [&](const auto& s) {
            return at >= s.first && length <= s.second && at - s.first <= s.second - length;
        });
        if (!inside) return false;
        topic.addCrossRef({target, static_cast<int>(at), static_cast<int>(length)});
    }
    end = r.position();
    return true;
}

} // namespace

THelpFile::THelpFile(const std::string& path) {
    open(path);
}

bool THelpFile::fail(const std::string& why) {
    topics.clear();
    topicOf.clear();
    valid = false;
    error = name + ": " + why;
    return false;
}

bool THelpFile::open(const std::string& path) {
    name = path;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a file");
    if (st.st_size > static_cast<off_t>(helpMaxFileSize))
        return fail("not a help file (too large)");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return fail("cannot be read");
    return loadBytes(bytes);
}

bool THelpFile::loadBytes(std::string_view bytes) {
    topics.clear();
    topicOf.clear();
    valid = false;
    if (bytes.size() < helpHeaderSize ||
        std::memcmp(bytes.data(), helpSignature, sizeof helpSignature) != 0)
        return fail("not a help file");
    if (bytes.size() > helpMaxFileSize) return fail("not a help file (too large)");
    Reader header(bytes, sizeof helpSignature);
    uint16_t version = 0;
    uint32_t size = 0, contexts = 0, tableOffset = 0, topicCount = 0;
    header.u16(version);
    header.u32(size);
    header.u32(contexts);
    header.u32(tableOffset);
    header.u32(topicCount);
    if (version != helpVersion)
        return fail("help file version " + std::to_string(version) + " is not supported");
    if (size != bytes.size()) return fail("damaged help file (wrong size)");
    if (tableOffset < helpHeaderSize || tableOffset > bytes.size())
        return fail("damaged help file (context table)");
    Reader table(bytes, tableOffset);
    if (!table.fits(contexts, 8)) return fail("damaged help file (context table)");

    std::map<uint32_t, size_t> topicAt; // topic offset -> index in 'topics'
    // Byte ranges taken by the table and the topics read: overlapping topics are refused, so
    // all topics together never read more than the file holds.
    std::map<size_t, size_t> used = {{tableOffset, tableOffset + size_t{contexts} * 8}};
    auto overlaps = [&](size_t from, size_t to) {
        auto next = used.lower_bound(from);
        if (next != used.end() && next->first < std::max(to, from + 1)) return true;
        return next != used.begin() && std::prev(next)->second > from;
    };
    int previous = -1;
    for (uint32_t i = 0; i < contexts; ++i) {
        uint16_t context = 0, zero = 0;
        uint32_t offset = 0;
        table.u16(context);
        table.u16(zero);
        table.u32(offset);
        if (context <= previous) return fail("damaged help file (context order)");
        previous = context;
        auto found = topicAt.find(offset);
        if (found == topicAt.end()) {
            if (topicAt.size() >= topicCount) return fail("damaged help file (topic count)");
            THelpTopic topic;
            size_t end = 0;
            if (overlaps(offset, offset) || !readTopic(bytes, offset, topic, end) ||
                overlaps(offset, end))
                return fail("damaged help file (topic at " + std::to_string(offset) + ")");
            used[offset] = end;
            topics.push_back(std::move(topic));
            found = topicAt.emplace(offset, topics.size() - 1).first;
        }
        topicOf[context] = found->second;
    }
    if (topicAt.size() != topicCount) return fail("damaged help file (topic count)");
    valid = true;
    error.clear();
    return true;
}

THelpTopic* THelpFile::getTopic(uint16_t context) const {
    auto found = topicOf.find(context);
    if (found == topicOf.end()) return invalidTopic();
    return new THelpTopic(topics[found->second]);
}

THelpTopic* THelpFile::invalidTopic() {
    auto* topic = new THelpTopic;
    topic->addParagraph("No help available in this context.", true);
    return topic;
}
