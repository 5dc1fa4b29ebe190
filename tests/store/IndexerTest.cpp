/*
 * Tests the message-file indexer, from single headers up to whole packets. Builders frame message
 * texts in the four layouts (an rnews count line, a four-byte big-endian length, an envelope line,
 * or four-byte delimiter lines) and record where each text lies. parseAll writes the bytes to a
 * temporary file and drains parseMessage into a vector of entries, which tests compare with those
 * spans and with expected header fields across many buffer sizes. The PacketTest fixture drives
 * indexPacket over an area list and checks titles, reports, index files and bookmark bytes.
 * Real-packet tests check each indexed message against fieldOf's separate header scan and check
 * that damaged files are never altered.
 */
#include "store/Indexer.h"
#include "store/AreaList.h"
#include "store/FileScanner.h"
#include "store/FileSignature.h"
#include "store/IndexReader.h"
#include "store/MessageParser.h"
#include "sys/ChildProcess.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace storetest;

namespace {

// A message file assembled from message texts, with where each message must be found.
struct Built {
    std::string bytes;
    // Each pair is the expected offset and lengthValue of the entry at the same position. The
    // offset is the first byte after the message's framing, and the length covers only the message
    // text.
    std::vector<std::pair<int64_t, int64_t>> spans; // offset, length
};

// Each text gets a "#! rnews <size>\n" line. The span is recorded after that line is appended, so
// it starts on the text. For msgB (31 bytes) the line is "#! rnews 31\n", 12 bytes, so a leading
// msgB gives offset 12, length 31.
Built rnews(const std::vector<std::string>& msgs) {
    Built b;
    for (const std::string& m : msgs) {
        b.bytes += "#! rnews " + std::to_string(m.size()) + "\n";
        b.spans.push_back({static_cast<int64_t>(b.bytes.size()), static_cast<int64_t>(m.size())});
        b.bytes += m;
    }
    return b;
}

// The most significant byte comes first: be32(256) gives 00 00 01 00, the bytes spelled out in
// MessagePlacesAndLengths.
std::string be32(uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

// Four length bytes, then the text. A leading msgA (64 bytes) gives offset 4, length 64.
Built binary(const std::vector<std::string>& msgs) {
    Built b;
    for (const std::string& m : msgs) {
        b.bytes += be32(static_cast<uint32_t>(m.size()));
        b.spans.push_back({static_cast<int64_t>(b.bytes.size()), static_cast<int64_t>(m.size())});
        b.bytes += m;
    }
    return b;
}

// Each text is what follows "From " on the envelope line, to the end of the message.
Built mbox(const std::vector<std::string>& msgs) {
    Built b;
    for (const std::string& m : msgs) {
        b.bytes += "From ";
        // The span starts five bytes into the envelope line, just past "From ", so the rest of
        // that line counts as part of the message.
        b.spans.push_back({static_cast<int64_t>(b.bytes.size()), static_cast<int64_t>(m.size())});
        b.bytes += m;
    }
    return b;
}

// Each text sits between an opening and a closing delimiter line, each five bytes. The span covers
// neither delimiter.
Built mmdf(const std::vector<std::string>& msgs) {
    Built b;
    for (const std::string& m : msgs) {
        b.bytes += "\x01\x01\x01\x01\n";
        b.spans.push_back({static_cast<int64_t>(b.bytes.size()), static_cast<int64_t>(m.size())});
        b.bytes += m + "\x01\x01\x01\x01\n";
    }
    return b;
}

// Every message found in 'bytes' read as 'kind', through a buffer of the given size.
std::vector<TIndexEntry> parseAll(const TempDir& dir, const std::string& bytes, char kind,
                                  size_t bufferSize = TFileScanner::defaultBufferSize) {
    // Every call writes the same area.msg, so each call replaces the file of the one before.
    std::string path = dir / "area.msg";
    writeFile(path, bytes);
    TFileScanner in;
    EXPECT_TRUE(in.open(path, bufferSize));
    TIndexCollection entries;
    // Reading goes on while parseMessage returns 1. Any other result ends the loop, and the
    // entries gathered so far are what the caller gets.
    while (parseMessage(in, entries, kind) == 1) {}
    std::vector<TIndexEntry> out;
    for (ccIndex i = 0; i < entries.getCount(); ++i)
        out.push_back(*entries.entry(i));
    return out;
}

// msgA is 15+14+15+9+1+5+5 = 64 bytes and carries From, Date and Lines. msgB has a header and an
// empty body. msgC's two message-IDs should give two thread marks.
const std::string msgA = "Subject: first\nFrom: a@x.org\nDate: 1 Jan 94\nLines: 2\n\nbody\ntext\n";
const std::string msgB = "Subject: second\nFrom: b@x.org\n\n";
const std::string msgC = "Subject: third\nReferences: <1@x> <2@x>\n\nlast body\n";

TEST(IndexerTest, EachKindFramesItsMessagesWhateverTheBufferSize) {
    TempDir dir;
    struct Case {
        char kind;
        Built file;
    } cases[] = {
        {'u', rnews({msgA, msgB, msgC})},
        {'b', binary({msgA, msgB, msgC})},
        {'B', binary({msgA, msgB, msgC})},
        {'m', mbox({"a@x.org Sat Jan  1 00:00:00 1994\n" + msgA, "b@x.org\n" + msgB,
                    "c@x.org\n" + msgC})},
        {'M', mmdf({msgA, msgB, msgC})},
    };
    // Every size from 16 to 64 puts each separator and delimiter across a refill somewhere.
    std::vector<size_t> bufferSizes = {TFileScanner::defaultBufferSize};
    // Every size from the smallest the scanner allows up to 64 is tried, along with the default
    // size.
    for (size_t size = TFileScanner::minBufferSize; size <= 64; ++size)
        bufferSizes.push_back(size);
    for (const Case& c : cases) {
        for (size_t bufferSize : bufferSizes) {
            // The trace names the kind and buffer size, so a failure points to the one framing and
            // refill that broke.
            SCOPED_TRACE(std::string("kind ") + c.kind + ", buffer " + std::to_string(bufferSize));
            std::vector<TIndexEntry> got = parseAll(dir, c.file.bytes, c.kind, bufferSize);
            ASSERT_EQ(got.size(), 3u);
            const char* subjects[] = {"first", "second", "third"};
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(got[i].offset, c.file.spans[i].first);
                EXPECT_EQ(got[i].lengthValue(), c.file.spans[i].second);
                // The length is held as text as well as a number, and both must match the span.
                EXPECT_EQ(std::string(got[i].length), std::to_string(c.file.spans[i].second));
                EXPECT_EQ(got[i].subject, subjects[i]);
                // A freshly parsed entry has no flags, match position -1 and no match count.
                EXPECT_EQ(got[i].flags, 0);
                EXPECT_EQ(got[i].matchPos, -1);
                EXPECT_EQ(got[i].matchCount, 0);
            }
            EXPECT_EQ(got[0].from, "a@x.org");
            EXPECT_EQ(got[0].date, "1 Jan 94");
            EXPECT_EQ(got[0].lines, "2");
            // msgB has no Lines header, so the field stays empty.
            EXPECT_EQ(got[1].lines, "");
            EXPECT_EQ(got[2].threadMarks, ">>");
        }
    }
}

// One rnews article with the given header and a short body.
std::string article(const std::string& header) {
    // The header strings end in "\n", so adding "\n" after them makes the empty line that closes
    // the header, followed by a five-byte body.
    return rnews({header + "\nbody\n"}).bytes;
}

TEST(IndexerTest, HeaderFields) {
    TempDir dir;
    std::string twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += " <" + std::to_string(i) + "@x>";
    struct Case {
        const char* name;
        std::string header;
        std::function<void(const TIndexEntry&)> check;
    } cases[] = {
        {"lower-case name", "subject: low\n", [](auto& e) { EXPECT_EQ(e.subject, ""); }},
        {"blank after colon skipped unexamined, tab becomes blank", "Subject:\tA\tB\n",
         [](auto& e) { EXPECT_EQ(e.subject, "A B"); }},
        {"no blank after colon", "Subject:X\n", [](auto& e) { EXPECT_EQ(e.subject, ""); }},
        {"controls become blanks", "Subject: a\vb\fc\r\n",
         [](auto& e) { EXPECT_EQ(e.subject, "a b c "); }},
        {"first non-empty of two Subject lines", "Subject:\nSubject: second\nSubject: third\n",
         [](auto& e) { EXPECT_EQ(e.subject, "second"); }},
        {"twelve message-IDs give ten marks", "References:" + twelve + "\n",
         [](auto& e) { EXPECT_EQ(e.threadMarks, std::string(10, '>')); }},
        {"a second References line is ignored", "References: <a> <b>\nReferences: <c> <d> <e>\n",
         [](auto& e) { EXPECT_EQ(e.threadMarks, ">>"); }},
        {"a References line without IDs leaves room for the next",
         "References: none\nReferences: <a>\n", [](auto& e) { EXPECT_EQ(e.threadMarks, ">"); }},
        {"no References", "Subject: x\n", [](auto& e) { EXPECT_EQ(e.threadMarks, ""); }},
        {"600-character Subject keeps 245 and the header goes on",
         "Subject: " + std::string(600, 's') + "\nFrom: after\n",
         [](auto& e) {
             // "Subject: " is 9 bytes, and 9 + 245 = 254, so 245 characters fill a 255-byte line
             // piece along with its newline. Whatever follows is dropped, but the next header line
             // is still read.
             EXPECT_EQ(e.subject, std::string(245, 's'));
             EXPECT_EQ(e.from, "after");
         }},
        {"a line of exactly 254 characters is whole", "Subject: " + std::string(245, 'k') + "\n",
         [](auto& e) { EXPECT_EQ(e.subject, std::string(245, 'k')); }},
        {"the rest of an over-long line is no line of its own",
         "X-Long: " + std::string(246, 'z') + "Subject: fake\nFrom: real\n",
         [](auto& e) {
             // "X-Long: " plus 246 'z's makes 254 bytes, so "Subject: fake" falls past the first
             // piece. It is not taken as a header line, while the real From line after it is.
             EXPECT_EQ(e.subject, "");
             EXPECT_EQ(e.from, "real");
         }},
        {"a line of just a carriage return does not end the header", "Subject: a\n\r\nFrom: b\n",
         [](auto& e) {
             EXPECT_EQ(e.subject, "a");
             EXPECT_EQ(e.from, "b");
         }},
        {"header names are matched at the start of the line only", " Subject: indented\n",
         [](auto& e) { EXPECT_EQ(e.subject, ""); }},
    };
    // Each case is a one-article rnews file read through the default buffer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TIndexEntry> got = parseAll(dir, article(c.header), 'u');
        ASSERT_EQ(got.size(), 1u);
        c.check(got[0]);
    }
}

TEST(IndexerTest, WhereAnAreaEnds) {
    TempDir dir;
    // The spans of `two` give the place where the second article's 12-byte "#! rnews 31\n" line
    // starts, so the first case can put an empty line just before it.
    Built two = rnews({msgA, msgB});
    // The second mbox message has no empty line ending its header, so only the first message is
    // expected.
    std::string lastWithoutEmptyLine = mbox({"a\n" + msgA, "b\nSubject: no end\nmore\n"}).bytes;
    // "From the start" in the first body begins a second message, whose header "the start" holds
    // no Subject. The expected subjects are therefore "one" and "".
    std::string mboxBodyFrom = "From a\nSubject: one\n\nbody\nFrom the start\n\nrest\n";
    struct Case {
        const char* name;
        char kind;
        std::string file;
        std::vector<std::string> subjects;
    } cases[] = {
        {"an extra empty line between articles",
         'u',
         two.bytes.substr(0, two.spans[1].first - 12) + "\n" +
             two.bytes.substr(two.spans[1].first - 12),
         {"first"}},
        {"last mbox message without an empty line", 'm', lastWithoutEmptyLine, {"first"}},
        // A stated length ends a header without its empty line: the message is kept with the
        // fields inside its length, a last line cut by the length included.
        {"last rnews article without an empty line",
         'u',
         rnews({msgA, "Subject: x\n"}).bytes,
         {"first", "x"}},
        {"last binary message without an empty line",
         'b',
         binary({msgA, "Subject: x\nno end"}).bytes,
         {"first", "x"}},
        {"a header-only binary message between two others",
         'b',
         binary({msgA, "From: a\nSubject: cut", msgB}).bytes,
         {"first", "cut", "second"}},
        {"a header-only message takes no field from the next one",
         'b',
         binary({"From: a\n", msgB}).bytes,
         {"", "second"}},
        {"a body line starting From ends the mbox message", 'm', mboxBodyFrom, {"one", ""}},
        {"rnews length with extra text", 'u', "#! rnews 12 and more\nSubject: a\n\n", {"a"}},
        {"rnews negative length", 'u', "#! rnews -12\nSubject: a\n\n", {}},
        {"rnews length that is no number", 'u', "#! rnews x\nSubject: a\n\n", {}},
        {"rnews marker in another case", 'u', "#! RNEWS 12\nSubject: a\n\n", {}},
        {"MMDF ending in its delimiter and an empty line",
         'M',
         mmdf({msgA, msgB}).bytes + "\n",
         {"first", "second"}},
        {"MMDF without its opening delimiter", 'M', msgA, {}},
        {"mbox without its From line", 'm', msgA, {}},
        {"binary length cut at the end of the file", 'b', be32(1000) + msgA, {"first"}},
        {"binary file ending inside a length", 'b', binary({msgA}).bytes + "\0\0", {"first"}},
        {"empty file", 'u', "", {}},
        {"unknown kind letter", 'x', rnews({msgA}).bytes, {}},
    };
    // Whatever the framing does, no entry may reach past the end of the file. The subjects list
    // also shows which messages were kept and in what order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TIndexEntry> got = parseAll(dir, c.file, c.kind);
        std::vector<std::string> subjects;
        for (const TIndexEntry& e : got) {
            subjects.push_back(e.subject);
            EXPECT_LE(e.offset + e.lengthValue(), static_cast<int64_t>(c.file.size()));
        }
        EXPECT_EQ(subjects, c.subjects);
    }
}

TEST(IndexerTest, MessagePlacesAndLengths) {
    TempDir dir;
    // Binary length bytes 00 00 01 00 give 256.
    std::string body256 = "Subject: s\n\n" + std::string(256 - 12, 'b');
    // body256 is 12 header bytes plus 244 'b's, exactly the stated 256, so the whole file is one
    // message of that length.
    std::vector<TIndexEntry> got = parseAll(dir, std::string("\0\0\x01\0", 4) + body256, 'b');
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::string(got[0].length), "256");

    // A stated length beyond the file is cut at its end.
    got = parseAll(dir, be32(1000) + msgA, 'b');
    ASSERT_EQ(got.size(), 1u);
    // The stated length is 1000, but only msgA's 64 bytes follow, so the entry's length is 64.
    EXPECT_EQ(got[0].lengthValue(), static_cast<int64_t>(msgA.size()));

    // The next mbox message is recorded from the sixth character of its From line.
    std::string file = "From a\nSubject: one\n\nbody\nFrom the start\n\nrest\n";
    got = parseAll(dir, file, 'm');
    ASSERT_EQ(got.size(), 2u);
    // "From a\n" is 7 bytes, the header and empty line bring the total to 21, and "body\n" to 26,
    // where "From the" starts. The first message runs from offset 5 for 21 bytes. The second
    // starts at 31 ("the start") and runs 16 bytes to the file's end at 47.
    EXPECT_EQ(got[0].lengthValue(), static_cast<int64_t>(file.find("From the") - 5));
    EXPECT_EQ(got[1].offset, static_cast<int64_t>(file.find("the start")));
    EXPECT_EQ(got[1].offset + got[1].lengthValue(), static_cast<int64_t>(file.size()));
}

TEST(IndexerTest, HeaderValueSplitAreasLineAndFileInDir) {
    struct HV {
        std::string line;
        const char* name;
        std::optional<std::string> value;
    } hv[] = {
        {"Subject: hello\n", "Subject:", "hello"},      {"Subject:\n", "Subject:", ""},
        {"subject: hello\n", "Subject:", std::nullopt}, {"Subj\n", "Subject:", std::nullopt},
        {"Date: a\tb\rc\n", "Date:", "a b c"},
    };
    for (HV& c : hv) {
        std::string line = c.line;
        // headerValue matches the name case-sensitively at the start of the line. It gives nullopt
        // on no match, and an empty value (not nullopt) for "Subject:\n". Tab and CR become
        // blanks, and the newline is not part of the value.
        auto v = headerValue(line.data(), line.size(), c.name);
        EXPECT_EQ(v.has_value(), c.value.has_value()) << c.line;
        if (v && c.value) {
            EXPECT_EQ(std::string(*v), *c.value) << c.line;
        }
    }

    // The line splits at its first two tabs. The third field keeps everything after them,
    // including further tabs and the newline.
    auto fields = splitAreasLine("0000001\tcomp.misc\tun\tdescription\n");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->prefix, "0000001");
    EXPECT_EQ(fields->name, "comp.misc");
    EXPECT_EQ(fields->kind, "un\tdescription\n");
    // An empty line, or a line with a single tab, gives no fields.
    EXPECT_FALSE(splitAreasLine("\n"));
    EXPECT_FALSE(splitAreasLine("0000001\tcomp.misc\n"));

    struct FD {
        const char* path;
        const char* dir;
        const char* result;
    } fd[] = {
        {"AREAS", "/work", "/work/AREAS"},
        {"AREAS", "/work/", "/work/AREAS"},
        {"/old/place/KELVARA.DAT", "/new", "/new/KELVARA.DAT"},
        {"../../etc/x.msg", "/work", "/work/x.msg"},
        {"AREAS", "", "AREAS"},
    };
    // Only the last component of the path is kept, joined to the directory with one slash. So
    // "../../etc/x.msg" lands in /work, and an empty directory leaves the bare name.
    for (const FD& c : fd)
        EXPECT_EQ(fileInDir(c.path, c.dir), c.result) << c.path << " in " << c.dir;
    std::string longDir(300, 'd');
    // A 300-character directory is joined whole, with no cut at 255.
    EXPECT_EQ(fileInDir("0000001.idx", "/" + longDir), "/" + longDir + "/0000001.idx");
}

TEST(IndexerTest, IndexFileLines) {
    TempDir dir;
    std::string msg = "Subject: Re: hi\nFrom: a@b (A B)\nDate: 2 Feb 94\nReferences: <x>\n\nbody\n";
    Built file = rnews({msg, "Subject: two\n\n"});
    writeFile(dir / "area.msg", file.bytes);
    // indexArea returns the number of messages it indexed.
    EXPECT_EQ(indexArea(dir / "area.msg", dir / "area.idx", 'u'), 2);
    // Each index line is: offset, subject, from, date, length, thread marks, lines, separated by
    // tabs and ending in a newline. The second article "Subject: two\n\n" is 14 bytes and has no
    // From, Date, References or Lines.
    EXPECT_EQ(readFile(dir / "area.idx"),
              std::to_string(file.spans[0].first) + "\tRe: hi\ta@b (A B)\t2 Feb 94\t" +
                  std::to_string(msg.size()) + "\t>\t\n" + std::to_string(file.spans[1].first) +
                  "\ttwo\t\t\t14\t\t\n");

    // A file without messages writes no index file and leaves an old one alone.
    writeFile(dir / "none.msg", "");
    writeFile(dir / "none.idx", "old");
    // With zero messages no index file is written, so the old contents "old" stay.
    EXPECT_EQ(indexArea(dir / "none.msg", dir / "none.idx", 'u'), 0);
    EXPECT_EQ(readFile(dir / "none.idx"), "old");
    // A missing message file also counts 0 messages and creates no index file.
    EXPECT_EQ(indexArea(dir / "missing.msg", dir / "missing.idx", 'u'), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.idx"));
}

TEST(IndexerTest, IndexLinesAreCutToWhatTheReaderTakes) {
    // The longest values a header gives do not fit one index line: they are shortened evenly,
    // never inside a UTF-8 character.
    std::string utf8Subject;
    // This makes 120 two-byte characters, 240 bytes. Adding "x" pushes the subject past what a
    // line can hold, so shortening must remove bytes.
    while (utf8Subject.size() < 240)
        utf8Subject += "\xC3\xA9"; // é
    TIndexEntry e(123456789, ">>>>>>>>>>", utf8Subject + "x", std::string(245, 'f'),
                  std::string(245, 'd'), "1234567890", "12");
    std::string line;
    appendIndexLine(e, line);
    // The shortened line fills the limit to within three bytes, neither overflowing it nor
    // shortening much more than needed.
    EXPECT_LE(line.size(), maxIndexLine);
    EXPECT_GT(line.size(), maxIndexLine - 4);
    TIndexEntry back;
    ASSERT_TRUE(parseIndexLine(line, back));
    EXPECT_EQ(back.offset, 123456789);
    EXPECT_EQ(back.lines, "12");
    // An even subject size means the cut fell between two-byte characters, never inside one.
    EXPECT_EQ(back.subject.size() % 2, 0u);
    EXPECT_EQ(back.subject, utf8Subject.substr(0, back.subject.size()));
    EXPECT_EQ(back.from, std::string(back.from.size(), 'f'));
    // The offset, length and lines fields survive whole; only the long text fields are shortened.
    EXPECT_EQ(std::string(back.length), "1234567890");

    // A line that fits is written as it is.
    TIndexEntry small(5, "", "s", "f", "d", "9", "");
    line.clear();
    appendIndexLine(small, line);
    // The tab-separated field order matches IndexFileLines, with the empty marks and lines fields
    // still written.
    EXPECT_EQ(line, "5\ts\tf\td\t9\t\t\n");
}

struct PacketTest : ::testing::Test {
    TempDir dir;
    RecordingReporter reports;
    TAreaCollection areas;

    // Every call indexes the list named "AREAS" in the fixture's directory. The bookmark file goes
    // to the given name inside that directory.
    int index(const std::string& bookmark = "PACKET.BKM", const IndexOptions& options = {}) {
        return indexPacket(areas, dir / bookmark, dir.str(), "AREAS", options);
    }
    // Titles put the message count right-aligned in five columns, then a space, then the area
    // name.
    std::vector<std::string> titles() {
        std::vector<std::string> t;
        for (ccIndex i = 0; i < areas.getCount(); ++i)
            t.push_back(areas.entry(i)->title);
        return t;
    }
};

// Lines that cannot be areas are left out together: one message names them all, however many
// there are, and no area is ever read from or written over a file the list may not name.
TEST_F(PacketTest, LinesThatCannotBeAreasGiveOneMessageForAll) {
    // The names shown are the first that fit in a box.
    std::string unknownLines, firstFifty;
    // 10000 lines with the unknown kind 'x'. firstFifty holds g0 to g49, the names the single
    // report lists before "and 9950 more" (10000 - 50).
    for (int i = 0; i < 10000; ++i) {
        unknownLines += "P" + std::to_string(i) + "\tg" + std::to_string(i) + "\txn\n";
        if (i < 50) firstFifty += (i ? ", g" : "g") + std::to_string(i);
    }
    const std::string ok = "OK\tok.group\tun\n";
    struct Case {
        const char* what;
        std::string areas;
        bool packetList;
        std::vector<std::string> reports;
        std::vector<std::string> titles;
    } cases[] = {
        {"one unknown kind",
         "0\tweird\txn\n" + ok,
         false,
         {"weird news group is in an unknown format"},
         {"    1 ok.group"}},
        {"ten thousand unknown kinds",
         unknownLines + ok,
         false,
         {"10000 news groups are in an unknown format: " + firstFifty + " and 9950 more"},
         {"    1 ok.group"}},
        {"a NUL after the reply file's name",
         std::string("R0.MSG\0\tinnocent.group\tBn\n", 26) + ok,
         true,
         {"innocent.group is left out: its file name is unsafe"},
         {"    1 ok.group"}},
        {"the signature, a path, a control byte",
         std::string("KELVARA.SIG\0\ta\tun\n../x\tb\tun\nx\x1b[2J\tc\tun\n", 39) + ok,
         true,
         {"3 areas are left out, as their file names are unsafe: a, b, c"},
         {"    1 ok.group"}},
        {"the program's own files in a packet",
         "R0\tnews\tBn\nkelvara\tk\tun\nX.BKM\tbkm\tun\n" + ok,
         true,
         {"2 areas are left out, as their file names are unsafe: news, k"},
         {"    1 bkm", "    1 ok.group"}},
        {"the reply list names them rightly",
         "R0\tnews\tBn\n" + ok,
         false,
         {},
         {"    1 news", "    1 ok.group"}},
    };
    // The reply file and signature are written fresh for each case. Afterwards their bytes must be
    // unchanged, whichever lines named them.
    const std::string reply = binary({msgA}).bytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own directory and reporter, so reports and files from one case cannot
        // reach the next.
        TempDir d;
        RecordingReporter r;
        writeFile(d / "AREAS", c.areas);
        writeFile(d / "OK.MSG", rnews({msgA}).bytes);
        // X.BKM.msg gives the area named bkm its one message. In the case with packetList set that
        // area is still listed, while news and k are reported.
        writeFile(d / "X.BKM.msg", rnews({msgA}).bytes);
        writeFile(d / "R0.MSG", reply);
        writeFile(d / "KELVARA.SIG", "-- \nme\n");
        writeFile(d / "kelvara.msg", rnews({msgA}).bytes);
        TAreaCollection list;
        IndexOptions options;
        options.packetList = c.packetList;
        // Every case still returns 1: lines left out are reported, not treated as a failure of the
        // whole list.
        EXPECT_EQ(indexPacket(list, d / "P.BKM", d.str(), "AREAS", options), 1);
        // One report covers all the lines left out.
        EXPECT_EQ(r.texts, c.reports);
        std::vector<std::string> t;
        for (ccIndex i = 0; i < list.getCount(); ++i)
            t.push_back(list.entry(i)->title);
        EXPECT_EQ(t, c.titles);
        EXPECT_EQ(readFile(d / "R0.MSG"), reply);
        EXPECT_EQ(readFile(d / "KELVARA.SIG"), "-- \nme\n");
    }
}

// Given the files a packet brought, an area reads no other message file: a file left in the
// directory counts as missing.
TEST_F(PacketTest, OnlyTheMessageFilesGivenAreRead) {
    // 0000002.MSG holds two messages on disk, but it is not among the files brought. The area is
    // listed with 0, and no index file is made for it.
    writeFile(dir / "AREAS", "0000001\tbrought\tun\n0000002\tleft.over\tun\n");
    writeFile(dir / "0000001.MSG", rnews({msgA}).bytes);
    writeFile(dir / "0000002.MSG", rnews({msgA, msgB}).bytes);
    std::vector<std::string> brought{"AREAS", "0000001.MSG"};
    IndexOptions options;
    options.packetList = true;
    options.messageFiles = &brought;
    EXPECT_EQ(index("PACKET.BKM", options), 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"    1 brought", "    0 left.over"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "0000002.idx"));
}

TEST_F(PacketTest, AreaListWithEveryKindOfLine) {
    // 257 bytes: the cut after 255 leaves the kind letter out, and the rest is no line.
    const std::string longName(246, 'l');
    // The long line (8 + 246 + 3 bytes) is cut before its kind letter. The empty line ends the
    // list, so 0000007 "after" is never listed and its file is never indexed.
    writeFile(dir / "AREAS", "0000001\tcomp.misc\tun\n"
                             "0000002\tEmail\tbn\n"
                             "0000003\tweird\txn\n"
                             "0000004\tnot.indexed\tuX\n"
                             "0000008\t" +
                                 longName +
                                 "\tu\n"
                                 "0000005\tmissing\tmn\n"
                                 "0000006\tempty\tMn\n"
                                 "\n"
                                 "0000007\tafter\tun\n");
    // 0000001.MSG is in upper case while the others are lower case; areas.entry(0)->msgPath below
    // shows the upper-case file was found.
    writeFile(dir / "0000001.MSG", rnews({msgA, msgB, msgC}).bytes);
    writeFile(dir / "0000002.msg", binary({msgA, msgB}).bytes);
    writeFile(dir / "0000004.msg", rnews({msgA}).bytes);
    writeFile(dir / "0000006.msg", "");
    writeFile(dir / "0000007.msg", rnews({msgA}).bytes);
    // An older, longer bookmark file: its tail stays.
    std::string old(100, '\xFF');
    writeFile(dir / "PACKET.BKM", old);

    EXPECT_EQ(index(), 1);
    ASSERT_EQ(titles(),
              (std::vector<std::string>{"    3 comp.misc", "    2 Email", "    0 not.indexed",
                                        "    0 missing", "    0 empty"}));
    // The long name is shown to 57 characters and then "...", after "weird". The corrupt-list
    // report comes second, as both are errors.
    EXPECT_EQ(reports.texts, (std::vector<std::string>{
                                 "2 news groups are in an unknown format: weird, " +
                                     longName.substr(0, 57) + "...",
                                 "AREAS file corrupt, Restore news pointers and get mail again"}));
    EXPECT_EQ(reports.kinds, (std::vector<ReportKind>{ReportKind::error, ReportKind::error}));
    EXPECT_EQ(reports.ticks, 4);

    // The message file is found in whatever case it was unpacked; the index file is new.
    EXPECT_EQ(areas.entry(0)->msgPath, dir / "0000001.MSG");
    EXPECT_EQ(areas.entry(0)->idxPath, dir / "0000001.idx");
    std::string idx = readFile(dir / "0000001.idx");
    EXPECT_EQ(std::count(idx.begin(), idx.end(), '\n'), 3);
    // The area whose kind is "uX" gets no index path and no index file, although its message file
    // holds a message.
    EXPECT_EQ(areas.entry(2)->idxPath, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "0000004.idx"));
    EXPECT_EQ(areas.entry(3)->idxPath, "");
    EXPECT_EQ(areas.entry(4)->idxPath, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "0000007.idx"));
    EXPECT_EQ(areaName(*areas.entry(1)), "Email");
    // The kind says which areas hold mail.
    std::vector<bool> mail;
    for (ccIndex i = 0; i < areas.getCount(); ++i)
        mail.push_back(areas.entry(i)->mail);
    EXPECT_EQ(mail, (std::vector<bool>{false, true, false, true, true}));

    // After the signature comes one zero byte per indexed message: comp.misc's 3 plus Email's 2
    // make 5. The old file's longer 0xFF tail is left in place, not cut off.
    std::string expected = std::string(FileSignature, fileSignatureSize) + std::string(5, '\0');
    EXPECT_EQ(readFile(dir / "PACKET.BKM"), expected + old.substr(expected.size()));
    // Email's messages start three bytes after comp.misc's (its three messages). Area 4 starts two
    // bytes later, because Email has two messages and the empty areas in between take no bytes.
    EXPECT_EQ(runOffset(areas, 1), 38);
    EXPECT_EQ(runOffset(areas, 4), 40);
}

TEST_F(PacketTest, IndexFileThatCannotBeCreatedListsTheAreaWithCountMinusOne) {
    writeFile(dir / "AREAS", "0000001\tbroken\tun\n0000002\tfine\tun\n");
    writeFile(dir / "0000001.msg", rnews({msgA, msgB}).bytes);
    writeFile(dir / "0000002.msg", rnews({msgA}).bytes);
    // A directory in the place of the index file makes creating it fail with "Is a directory".
    std::filesystem::create_directory(dir / "0000001.idx");

    EXPECT_EQ(index(), 1);
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_EQ(reports.texts[0],
              "Unable to create " + (dir / "0000001.idx") + " file\nIs a directory");
    // The area that failed shows a count of -1, while the next area is still indexed.
    EXPECT_EQ(titles(), (std::vector<std::string>{"   -1 broken", "    1 fine"}));
    EXPECT_EQ(areas.entry(0)->idxPath, dir / "0000001.idx");
    // The broken area owns no bookmark byte and cannot be opened; the next one keeps its place.
    EXPECT_FALSE(areaReadable(*areas.entry(0)));
    EXPECT_TRUE(areaReadable(*areas.entry(1)));
    EXPECT_EQ(runOffset(areas, 1), 35);
    // The file ends one byte after the fine area's start at 35, the one byte for its single
    // message.
    EXPECT_EQ(readFile(dir / "PACKET.BKM").size(), 36u);
}

TEST_F(PacketTest, Failures) {
    // The list file is missing.
    EXPECT_EQ(index(), -1);
    EXPECT_EQ(reports.texts, std::vector<std::string>{"Unable to read " + (dir / "AREAS") +
                                                      " file\nNo such file or directory"});
    EXPECT_FALSE(std::filesystem::exists(dir / "PACKET.BKM"));

    // The bookmark file cannot be created: the area list is complete, the result 0.
    reports.texts.clear();
    // Only a lower-case "areas" exists, and the list is still read from it when "AREAS" is asked
    // for.
    writeFile(dir / "areas", "0000001\tcomp.misc\tun\n"); // found in another case
    writeFile(dir / "0000001.msg", rnews({msgA}).bytes);
    // The bookmark's directory does not exist, so the result is 0, but the area list is still
    // filled.
    EXPECT_EQ(index("nodir/X.BKM"), 0);
    EXPECT_EQ(titles(), std::vector<std::string>{"    1 comp.misc"});
    EXPECT_EQ(reports.texts, std::vector<std::string>{"Unable to create " + (dir / "nodir/X.BKM") +
                                                      "\nNo such file or directory"});

    // Memory runs low: nothing more is read.
    reports.texts.clear();
    // Clearing the list first means a count of 0 shows that nothing was added once low memory was
    // reported.
    areas.freeAll();
    reports.low = true;
    EXPECT_EQ(index(), -1);
    EXPECT_EQ(areas.getCount(), 0);
    EXPECT_EQ(reports.texts, std::vector<std::string>{"Couldn't read in mail packet"});
}

// The Subject, From, Date and Lines of a message as its header has them, found independently
// of the indexer: the first non-empty value of each, cut where a 255-byte line buffer cuts it.
std::string fieldOf(const std::string& message, const std::string& name) {
    size_t headerEnd = message.find("\n\n");
    // The header runs up to the first empty line, with its last newline kept. A message with no
    // empty line gets an empty header, so every field is "".
    std::string header = message.substr(0, headerEnd == std::string::npos ? 0 : headerEnd + 1);
    size_t pos = 0;
    while (pos < header.size()) {
        size_t nl = header.find('\n', pos);
        std::string line = header.substr(pos, nl - pos);
        pos = nl + 1;
        // Names are matched case-sensitively at the start of the line, as the indexer does.
        if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
        std::string value =
            line.substr(std::min(line.size(), std::min<size_t>(254, name.size() + 2)));
        value = value.substr(0, 254 - std::min<size_t>(254, name.size() + 2));
        for (char& c : value)
            if (c == '\t' || c == '\v' || c == '\f' || c == '\r') c = ' ';
        // A NUL ends the value.
        if (size_t z = value.find('\0'); z != std::string::npos) value.resize(z);
        // An empty value is passed over, so the first non-empty line with this name wins.
        if (!value.empty()) return value;
    }
    return "";
}

// Unpacks a copy of the packet a real uqwk made; false when it is not beside the project.
bool unzipRealPacket(const std::string& dir) {
    if (!std::filesystem::exists(KELVARA_REAL_PACKET)) return false;
    // The archive is unpacked into the directory; a failed unpack also counts as no packet.
    return runChild({"unzip", "-o", "-q", KELVARA_REAL_PACKET, "-d", dir}) == 0;
}

TEST(RealPacketTest, IndexesIntoItsFiveAreas) {
    TempDir dir;
    RecordingReporter reports;
    if (!unzipRealPacket(dir.str())) GTEST_SKIP() << "the real packet is not here";
    TAreaCollection areas;
    // The whole packet is expected to index with no reports.
    ASSERT_EQ(indexPacket(areas, dir / "REAL-UQW.BKM", dir.str(), "AREAS"), 1);
    EXPECT_TRUE(reports.texts.empty());
    EXPECT_EQ(reports.ticks, 5);
    std::vector<std::string> titles;
    for (ccIndex i = 0; i < areas.getCount(); ++i)
        titles.push_back(areas.entry(i)->title);
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "  120 apache.maven.dev", "   12 apache.httpd.users",
                          "    1 sci.virtual-worlds", "    7 example.test", "   53 Email"}));
    // 193 zero bytes follow the signature, one per message: 120 + 12 + 1 + 7 + 53 = 193.
    EXPECT_EQ(readFile(dir / "REAL-UQW.BKM"),
              std::string(FileSignature, fileSignatureSize) + std::string(193, '\0'));

    // Every message's fields are those of its header, and its text lies where the index says.
    for (ccIndex a = 0; a < areas.getCount(); ++a) {
        const TAreaEntry& area = *areas.entry(a);
        std::string msgs = readFile(area.msgPath);
        std::string idx = readFile(area.idxPath);
        size_t pos = 0;
        int64_t previousEnd = 0;
        while (pos < idx.size()) {
            size_t nl = idx.find('\n', pos);
            ASSERT_NE(nl, std::string::npos);
            // A line's length includes its newline and must stay within the limit that
            // parseIndexLine reads.
            ASSERT_LE(nl - pos + 1, maxIndexLine);
            TIndexEntry e;
            ASSERT_TRUE(parseIndexLine(std::string_view(idx).substr(pos, nl - pos + 1), e));
            pos = nl + 1;
            // The offset must be strictly past the previous message's end, because each message
            // follows its own framing bytes.
            ASSERT_GT(e.offset, previousEnd);
            ASSERT_LE(e.offset + e.lengthValue(), static_cast<int64_t>(msgs.size()));
            previousEnd = e.offset + e.lengthValue();
            std::string message =
                msgs.substr(static_cast<size_t>(e.offset), static_cast<size_t>(e.lengthValue()));
            SCOPED_TRACE(area.title + " at " + std::to_string(e.offset));
            EXPECT_EQ(e.subject, fieldOf(message, "Subject"));
            EXPECT_EQ(e.from, fieldOf(message, "From"));
            EXPECT_EQ(e.date, fieldOf(message, "Date"));
            std::string lines = fieldOf(message, "Lines");
            // The test expects "-" in the lines field wherever the header scan finds no Lines
            // value.
            EXPECT_EQ(e.lines, lines.empty() ? "-" : lines);
        }
        // The last message must end exactly at the file's end, leaving no unindexed bytes.
        EXPECT_EQ(previousEnd, static_cast<int64_t>(msgs.size()));
    }

    // One article checked by hand.
    std::string idx = readFile(areas.entry(2)->idxPath);
    // Offset 14 is the length of "#! rnews 1208\n" (9 + 4 + 1 bytes). 1208 is the article's
    // length, the thread-mark field is empty, and 16 is its Lines value.
    EXPECT_EQ(idx, "14\tRe: Japanese Symposium on Artificial Reality, 9-10 July 1991, Tokyo\t"
                   "dtj@sumac.cray.com (Dean Johnson)\t21 Jun 91 02:56:59 GMT\t1208\t\t16\n");
}

TEST(RealPacketTest, DamagedFilesGiveTheirMessagesAndAreNeverChanged) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> damage;
        std::vector<std::string> titles;
        std::vector<std::string> reports;
    } cases[] = {
        {"truncated message file",
         [](const TempDir& d) { std::filesystem::resize_file(d / "0000000.MSG", 300000); },
         {"", "   12 apache.httpd.users", "    1 sci.virtual-worlds", "    7 example.test",
          "   53 Email"},
         {}},
        {"missing message file",
         [](const TempDir& d) { std::filesystem::remove(d / "0000002.MSG"); },
         {"  120 apache.maven.dev", "   12 apache.httpd.users", "    0 sci.virtual-worlds",
          "    7 example.test", "   53 Email"},
         {}},
        {"garbage AREAS",
         [](const TempDir& d) {
             writeFile(d / "AREAS", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
         },
         {},
         {"AREAS file corrupt, Restore news pointers and get mail again"}},
        {"binary area with a damaged length",
         [](const TempDir& d) {
             std::string m = readFile(d / "0000004.MSG");
             // A first byte of 0x7F makes the first length at least 0x7F000000, far past the file.
             // That message is cut at the file's end, so Email shows 1.
             m[0] = '\x7F';
             writeFile(d / "0000004.MSG", m);
         },
         {"  120 apache.maven.dev", "   12 apache.httpd.users", "    1 sci.virtual-worlds",
          "    7 example.test", "    1 Email"},
         {}},
        {"message file that is a directory",
         [](const TempDir& d) {
             std::filesystem::remove(d / "0000003.MSG");
             std::filesystem::create_directory(d / "0000003.MSG");
         },
         {"  120 apache.maven.dev", "   12 apache.httpd.users", "    1 sci.virtual-worlds",
          "    0 example.test", "   53 Email"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingReporter reports;
        // A skip here ends the whole test, not just this case.
        if (!unzipRealPacket(dir.str())) GTEST_SKIP() << "the real packet is not here";
        c.damage(dir);
        // Every regular file is read after the damage and before indexing. Each one must have the
        // same bytes once indexPacket is done.
        std::vector<std::pair<std::string, std::string>> before;
        for (auto& f : std::filesystem::directory_iterator(dir.path))
            if (f.is_regular_file())
                before.push_back({f.path().string(), readFile(f.path().string())});

        TAreaCollection areas;
        // A damaged file or list never makes indexPacket fail: even the garbage list, which yields
        // no areas, returns 1.
        EXPECT_EQ(indexPacket(areas, dir / "X.BKM", dir.str(), "AREAS"), 1);
        std::vector<std::string> titles;
        for (ccIndex i = 0; i < areas.getCount(); ++i)
            titles.push_back(areas.entry(i)->title);
        // An empty first title marks the truncated case, whose count depends on where the cut
        // falls. It is checked only to lie between 10 and 120, exclusive.
        if (!c.titles.empty() && c.titles[0].empty()) {
            // The truncated area keeps the messages before the cut, the last one cut short.
            ASSERT_EQ(titles.size(), 5u);
            long n = areaCount(*areas.entry(0));
            EXPECT_GT(n, 10);
            EXPECT_LT(n, 120);
            titles.erase(titles.begin());
            EXPECT_EQ(titles, std::vector<std::string>(c.titles.begin() + 1, c.titles.end()));
        } else {
            EXPECT_EQ(titles, c.titles);
        }
        EXPECT_EQ(reports.texts, c.reports);
        for (auto& [path, bytes] : before)
            EXPECT_EQ(readFile(path), bytes) << path;
    }
}

} // namespace
