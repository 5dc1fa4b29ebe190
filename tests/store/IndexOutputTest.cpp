// The index files of many varied message files, held to fingerprints of what the indexer wrote
// when its scan went line by line: real mail and news framed in every kind and with CR LF ends,
// and generated files full of odd separators, broken counts, overlong lines and cut ends. The
// same index lines must come from indexArea and from parseMessage through buffers of any size.
#include "store/AreaList.h"
#include "store/FileScanner.h"
#include "store/Indexer.h"
#include "store/MessageParser.h"
#include "sys/ChildProcess.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace storetest;

namespace {

// FNV-1a over everything fed to it.
struct Fingerprint {
    uint64_t value = 0xcbf29ce484222325u;
    void add(std::string_view bytes) {
        for (char c : bytes) {
            value ^= static_cast<unsigned char>(c);
            value *= 0x100000001b3u;
        }
    }
    std::string text() const {
        char s[20];
        std::snprintf(s, sizeof s, "%016" PRIx64, value);
        return s;
    }
};

// A small generator whose sequence is the same on every platform.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

std::string be32(uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

// Writes the bytes as a new message file: one rewritten in place would be flushed to the disk.
std::string messageFile(const TempDir& dir, const std::string& bytes) {
    const std::string msg = dir / "area.msg";
    std::filesystem::remove(msg);
    writeFile(msg, bytes);
    return msg;
}

// The count and index lines of the message file read as 'kind': what indexArea writes (buffer
// size 0; mapped when 'access' says so), or made from what parseMessage finds through a buffer of
// the given size, or through windows of that size mapped over a file too large to be read in one
// go.
std::string indexText(const TempDir& dir, const std::string& msg, char kind, size_t bufferSize,
                      TFileScanner::Access access = TFileScanner::Access::read) {
    const std::string idx = dir / "area.idx";
    std::filesystem::remove(idx);
    std::string out;
    if (bufferSize == 0) {
        long n = indexArea(msg, idx, kind, access == TFileScanner::Access::map);
        out = std::to_string(n) + ":" + (n > 0 ? readFile(idx) : "");
    } else {
        TFileScanner in;
        EXPECT_TRUE(in.open(msg, bufferSize, access));
        TIndexCollection entries;
        while (parseMessage(in, entries, kind) == 1) {}
        out = std::to_string(entries.getCount()) + ":";
        for (ccIndex i = 0; i < entries.getCount(); ++i)
            appendIndexLine(*entries.entry(i), out);
    }
    return out;
}

// indexArea, and parseMessage through buffers that put every separator across a refill.
std::vector<size_t> allIndexings() {
    std::vector<size_t> sizes = {0, TFileScanner::defaultBufferSize, 255, 256, 257, 4096};
    for (size_t s = TFileScanner::minBufferSize; s <= 40; s += 3)
        sizes.push_back(s);
    return sizes;
}

// Lines and pieces that meet every rule of the four kinds' framing and header reading.
const std::vector<std::string>& pieces() {
    static const std::vector<std::string> p = [] {
        std::vector<std::string> v = {"Subject: hello there\n",
                                      "From: a@b.example (A. Person)\n",
                                      "Date: 1 Jan 2026\n",
                                      "Lines: 12\n",
                                      "References: <a@b> <c@d> <e@f>\n",
                                      "Subject:\tx\vy\fz\r\n",
                                      std::string("Subject: with \0 nul\n", 20),
                                      "Subject:\n",
                                      "Subject:",
                                      "References:",
                                      "Date: 2 Feb 2026\r\n",
                                      "X-Other: value\n",
                                      "\n",
                                      "\n",
                                      "\n",
                                      "\r\n",
                                      "\r",
                                      "From someone Sat Jan  1 00:00:00 2026\n",
                                      "From \n",
                                      "From",
                                      "From ",
                                      ">From x\n",
                                      " From x\n",
                                      "Fromage\n",
                                      "Frog and toad\n",
                                      "\x01xy\x01 not a delimiter\n",
                                      "\x01\x01\x01\x01\n",
                                      "\x01\x01\x01\x01junk\n",
                                      "\x01\x01\x01\n",
                                      "\x01\x01\x01\x01",
                                      "#! rnews 40\n",
                                      "#! rnews\n",
                                      "#! rnews -5\n",
                                      "#! rnews +7\n",
                                      "#! rnews 99999999999999\n",
                                      "#! rnews   13 extra\n",
                                      "#!rnews 5\n",
                                      "#! rnewsX12\n",
                                      "#! rnews 0\n",
                                      "body text of a message\n",
                                      "quoted: From the start\n",
                                      std::string("\0\xff\x80", 3),
                                      be32(0),
                                      be32(7),
                                      be32(60),
                                      be32(0xFFFFFFFFu),
                                      be32(0x7F000000u)};
        std::string refs = "References:";
        for (int i = 0; i < 14; ++i)
            refs += " <" + std::to_string(i) + "@x>";
        v.push_back(refs + "\n");
        // Lines about the 255-byte piece a header line is read in, with and without an end.
        for (size_t n : {253, 254, 255, 256, 300, 700}) {
            v.push_back("Subject: " + std::string(n - 10, 's') + "\n");
            v.push_back("X-Long: " + std::string(n - 8, 'x'));
        }
        v.push_back("Subject: " + std::string(120, '\xc3') + "\n");
        return v;
    }();
    return p;
}

// A message whose header and body are drawn from the pieces, framed with a separator that is
// right most of the time.
std::string generatedMessage(Random& r, char kind) {
    std::string text;
    for (size_t n = r.below(8); n > 0; --n)
        text += pieces()[r.below(pieces().size())];
    if (r.below(4) != 0) text += "\n";
    for (size_t n = r.below(6); n > 0; --n)
        text += pieces()[r.below(pieces().size())];
    const size_t drift = r.below(5) == 0 ? r.below(9) : 4; // 4: the right length
    const size_t length = text.size() + drift - 4;
    switch (kind) {
    case 'u':
        return "#! rnews " + std::to_string(length) + "\n" + text;
    case 'b':
    case 'B':
        return be32(static_cast<uint32_t>(length)) + text;
    case 'm':
        return "From sender@example Sat Jan  1 00:00:00 2026\n" + text;
    default:
        return "\x01\x01\x01\x01\n" + text + (r.below(3) != 0 ? "\x01\x01\x01\x01\n" : "");
    }
}

std::string generatedFile(Random& r, char kind) {
    std::string bytes;
    for (size_t n = 1 + r.below(6); n > 0; --n)
        bytes += r.below(8) == 0 ? pieces()[r.below(pieces().size())] : generatedMessage(r, kind);
    if (r.below(3) == 0) bytes.resize(r.below(bytes.size() + 1)); // cut anywhere
    return bytes;
}

TEST(IndexOutputTest, GeneratedOddFilesIndexAsTheyAlwaysHave) {
    struct Case {
        char kind;
        const char* fingerprint;
    } cases[] = {
        {'u', "506e83cfacb1e27b"}, {'m', "f1c2239fe12d0f10"}, {'M', "4fe48ae208d8b39f"},
        {'b', "39e9e276062feeb2"}, {'B', "36c087f4660ebb37"},
    };
    TempDir dir;
    const std::vector<size_t> sizes = allIndexings();
    for (const Case& c : cases) {
        std::vector<Fingerprint> f(sizes.size());
        Random r{static_cast<uint64_t>(c.kind)};
        for (int i = 0; i < 150; ++i) {
            const std::string msg = messageFile(dir, generatedFile(r, c.kind));
            for (size_t j = 0; j < sizes.size(); ++j)
                f[j].add(indexText(dir, msg, c.kind, sizes[j]));
        }
        for (size_t j = 0; j < sizes.size(); ++j)
            EXPECT_EQ(f[j].text(), c.fingerprint) << "kind " << c.kind << ", buffer " << sizes[j];
    }
}

// The messages of a real packet's news (rnews) and mail (binary) files.
std::vector<std::string> realMessages(const TempDir& dir) {
    std::vector<std::string> out;
    for (const char* name : {"0000000.MSG", "0000001.MSG", "0000002.MSG", "0000003.MSG"}) {
        std::string file = readFile(dir / name);
        for (size_t pos = 0; pos < file.size();) {
            size_t nl = file.find('\n', pos);
            size_t length = std::stoul(file.substr(pos + 9, nl - pos - 9));
            out.push_back("From news@example Sat Jan  1 00:00:00 2026\n" +
                          file.substr(nl + 1, length));
            pos = nl + 1 + length;
        }
    }
    std::string mail = readFile(dir / "0000004.MSG");
    for (size_t pos = 0; pos + 4 <= mail.size();) {
        const auto* b = reinterpret_cast<const unsigned char*>(mail.data() + pos);
        size_t length = (size_t{b[0]} << 24) | (size_t{b[1]} << 16) | (size_t{b[2]} << 8) | b[3];
        out.push_back(mail.substr(pos + 4, length)); // begins with its envelope line
        pos += 4 + length;
    }
    return out;
}

std::string framed(const std::vector<std::string>& messages, char kind) {
    std::string bytes;
    for (const std::string& m : messages) {
        const std::string text = m.substr(m.find('\n') + 1); // without the envelope
        switch (kind) {
        case 'u':
            bytes += "#! rnews " + std::to_string(text.size()) + "\n" + text;
            break;
        case 'b':
            bytes += be32(static_cast<uint32_t>(m.size())) + m;
            break;
        case 'm':
            // The bodies keep their own "From " lines: a reader of this kind ends a message there.
            bytes += m + (m.ends_with("\n") ? "\n" : "\n\n");
            break;
        default:
            bytes += "\x01\x01\x01\x01\n" + text + (text.ends_with("\n") ? "" : "\n") +
                     "\x01\x01\x01\x01\n";
        }
    }
    return bytes;
}

std::string withCrLf(const std::string& bytes, bool butEmptyLines = false) {
    std::string out;
    for (char c : bytes) {
        if (c == '\n' && !(butEmptyLines && (out.empty() || out.back() == '\n'))) out += '\r';
        out += c;
    }
    return out;
}

TEST(IndexOutputTest, RealMessagesInEveryKindIndexAsTheyAlwaysHave) {
    TempDir dir;
    if (!std::filesystem::exists(KELVARA_REAL_PACKET) ||
        runChild({"unzip", "-o", "-q", KELVARA_REAL_PACKET, "-d", dir.str()}) != 0)
        GTEST_SKIP() << "the real packet is not here";
    const std::vector<std::string> messages = realMessages(dir);
    ASSERT_EQ(messages.size(), 193u);
    std::vector<std::string> crLfMessages;
    for (const std::string& m : messages)
        crLfMessages.push_back(withCrLf(m));
    struct Case {
        const char* name;
        std::string bytes;
        char kind;
        const char* fingerprint;
    } cases[] = {
        {"news as packed", readFile(dir / "0000000.MSG"), 'u', "a13b4344fde23529"},
        {"mail as packed", readFile(dir / "0000004.MSG"), 'b', "a0013d000b504bcd"},
        {"rnews", framed(messages, 'u'), 'u', "49c74e94c301625b"},
        {"binary", framed(messages, 'b'), 'b', "d034f8ad5cae0a7a"},
        {"mbox", framed(messages, 'm'), 'm', "72b37f38da4803ed"},
        {"MMDF", framed(messages, 'M'), 'M', "e1bb7d9cecf7459e"},
        {"rnews, CR LF", framed(crLfMessages, 'u'), 'u', "6f15e31c72884d0b"},
        {"mbox, CR LF", withCrLf(framed(messages, 'm')), 'm', "07fc0e07b4bd112f"},
        {"MMDF, CR LF but the empty lines", withCrLf(framed(messages, 'M'), true), 'M',
         "54e0402a0f37130d"},
        {"mbox cut in a message", framed(messages, 'm').substr(0, 400000), 'm', "60d55ed52f1ddb19"},
        {"mbox, CR LF but the empty lines", withCrLf(framed(messages, 'm'), true), 'm',
         "c65deff3594c2b5c"},
    };
    for (const Case& c : cases) {
        const std::string msg = messageFile(dir, c.bytes);
        for (size_t bufferSize :
             {size_t{0}, TFileScanner::defaultBufferSize, size_t{16}, size_t{100}, size_t{4096}}) {
            Fingerprint f;
            f.add(indexText(dir, msg, c.kind, bufferSize));
            EXPECT_EQ(f.text(), c.fingerprint) << c.name << ", buffer " << bufferSize;
        }
        // indexArea seeing the file in place as a packet's is seen, and the smallest windows,
        // mapped afresh many times inside the file.
        for (size_t bufferSize : {size_t{0}, size_t{1}}) {
            Fingerprint f;
            f.add(indexText(dir, msg, c.kind, bufferSize, TFileScanner::Access::map));
            EXPECT_EQ(f.text(), c.fingerprint) << c.name << ", mapped, buffer " << bufferSize;
        }
    }
}

} // namespace
