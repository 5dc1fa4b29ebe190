// The search keys, the body search and the test of one message against the search record.
#include "reading/BodySearch.h"
#include "reading/MessageSearch.h"
#include "reading/SearchKeys.h"
#include "store/MsgList.h"

#include "tests/reading/ReadingFixture.h"

#include "ui/Keys.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace readingtest;

namespace {

using Keys = std::vector<std::string>;

// Used as a search key in both the field cases and the body cases, so that a key outside ASCII is
// exercised.
const char* const lorem = "\xD0\xBB\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBC"; // лорем

// Message boxes are read off the screen and closed with Enter.
struct SearchTest : ScreenTest {
    // The text of every message box shown during a test, in the order the boxes came up; a case
    // that counts reports clears it first.
    std::vector<std::string> boxes;
    SearchTest() {
        // Installed as the driver's fallback handler, so each box that comes up is recorded and
        // closed with Enter rather than left waiting for a key.
        d.onEmpty = [this](THeadlessDriver& drv) {
            boxes.push_back(boxText(drv));
            drv.postKey(kbEnter);
        };
    }
    // The handler captures this, so it is cleared here to leave the driver holding no callback
    // into a destroyed fixture.
    ~SearchTest() override { d.onEmpty = nullptr; }
};

// In the parsed form each group's words are followed by an empty string that ends the group, and
// ';' separates groups: "a;b c" gives {"a", "", "b", "c", ""}. A field with no group left (empty,
// or only semicolons) parses to nothing and shows one box.
TEST_F(SearchTest, KeySyntax) {
    struct Case {
        const char* field;
        Keys parsed;
        bool reported;
    } cases[] = {
        {"two words", {"two", "words", ""}, false},
        {"a;b c", {"a", "", "b", "c", ""}, false},
        {"  spaced   out  ", {"spaced", "out", ""}, false},
        {"a;;b;", {"a", "", "b", ""}, false}, // empty groups are skipped
        {"   ", {""}, false},                 // a group of blanks: only its end
        {"a; ", {"a", "", ""}, false},
        {";", {}, true},
        {";;;", {}, true},
        {"", {}, true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to that field alone.
        boxes.clear();
        EXPECT_EQ(parseKeys(c.field), c.parsed) << '"' << c.field << '"';
        // ASSERT rather than EXPECT, so boxes[0] is never read when no box was shown.
        ASSERT_EQ(boxes.size(), c.reported ? 1u : 0u) << '"' << c.field << '"';
        if (c.reported) {
            EXPECT_NE(boxes[0].find(squeeze("Error in text entry")), std::string::npos);
        }
    }
}

// A value matches when every word of at least one group occurs in it, in any order and any case:
// {"kernel", "oops", ""} fails because "oops" is absent, while {"oops", "", "linux", ""} passes on
// its second group. Encoded words are tried both decoded and as written, but "Caf=E9" outside an
// encoded word is not decoded, and an empty key list matches nothing.
TEST_F(SearchTest, FieldMatches) {
    struct Case {
        const char* value;
        Keys keys;
        bool matches;
    } cases[] = {
        {"Linux kernel panic", {"panic", "kernel", ""}, true},   // any order
        {"Linux kernel panic", {"KERNEL", ""}, true},            // case ignored
        {"Linux kernel panic", {"kernel", "oops", ""}, false},   // every word of the group
        {"Linux kernel panic", {"oops", "", "linux", ""}, true}, // some group
        {"Linux kernel panic", {"oops", "", "bsd", ""}, false},
        {"anything", {""}, true}, // a group without words
        {"anything", {"no", "", ""}, true},
        {"anything", {}, false}, // nothing parsed matches nothing
        {"=?ISO-8859-1?Q?Caf=E9_cr=E8me?=", {"Caf\xC3\xA9", ""}, true}, // decoded
        {"=?ISO-8859-1?Q?Caf=E9_cr=E8me?=", {"ISO-8859-1", ""}, true},  // as written
        {"Caf=E9", {"Caf\xC3\xA9", ""}, false},
        // Letter case folded in every script, the value's encoded words decoded.
        {"Zo\xC3\xAB Smith", {"ZO\xC3\x8B", ""}, true},
        {"=?UTF-8?B?0JvQvtGA0LXQvA==?= ipsum", {lorem, "IPSUM", ""}, true},
        {"=?ISO-8859-1?Q?CAF=C9?=", {"caf\xC3\xA9", ""}, true},
        {"Cafe\xCC\x81", {"caf\xC3\xA9", ""}, true},
        {"Zo\xC3\xAB", {"zoe", ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldMatches(c.value, c.keys), c.matches) << c.value << " / " << c.keys[0];
}

// One message file of the given messages; entries over them.
struct BodyTest : SearchTest {
    // All the messages of one test share this single file, and the entries give each message's
    // place in it.
    std::string path = dir + "/0000001.MSG";
    std::vector<TIndexEntry> entries;
    // -1 until the first write; write closes and reopens it, so every search reads the current
    // contents.
    int fd = -1;
    // The read window handed to bodyMatches; the cases beyond 4 KB and at the window edges are
    // sized against it.
    char buffer[4096];

    // Each entry's offset is the byte count written before its message and its length is the
    // message's size: messages of 10 and 20 bytes give entries at 0 and at 10.
    void write(const std::vector<std::string>& messages) {
        std::string all;
        entries.clear();
        for (const std::string& m : messages) {
            entries.push_back(makeEntry(static_cast<int64_t>(all.size()), m.size()));
            all += m;
        }
        writeFile(path, all);
        // Closing first keeps the rewrite loops below from leaking one descriptor per case.
        if (fd >= 0) ::close(fd);
        fd = ::open(path.c_str(), O_RDONLY);
    }
    ~BodyTest() override {
        if (fd >= 0) ::close(fd);
    }
    // The hit's place in its message, or -1.
    int64_t search(size_t i, const std::string& keys) {
        TIndexEntry& e = entries[i];
        // Reset because a miss leaves matchPos as it was (see StaysInsideItsMessage), so a stale
        // hit would otherwise be taken for a new one.
        e.matchPos = -1;
        int n = bodyMatches(e, buffer, sizeof buffer, fd, path, parseKeys(keys));
        EXPECT_EQ(n, e.matchCount);
        // Subtracting the entry's offset turns the file position into a place within the message.
        return n ? e.matchPos - e.offset : -1;
    }
};

// 22 + 22 + 1 = 45 bytes, so every body built on it starts at byte 45: "a Kernel b" hits at 47 and
// "xx panic" at 48.
const std::string head = "From: ann@example.com\nSubject: kernel panic\n\n";
std::string gap(size_t n) {
    return std::string(n, '.');
}

TEST_F(BodyTest, Hits) {
    // 6 + 39 + 5 = 50 bytes; one more dot in the gap puts the end of "panic" 51 bytes after the
    // start of "kernel" and out of reach.
    const std::string at50 = "kernel" + gap(39) + "panic"; // 'panic' ends at the 50th byte
    struct Case {
        const char* name;
        std::string message;
        const char* keys;
        int64_t hit; // place in the message, -1 for none
    } cases[] = {
        {"one word", head + "a Kernel b\n", "kernel", 47},
        {"capital key", head + "a kernel b\n", "KERNEL", 47},
        {"in the header only", head + "nothing\n", "kernel", -1},
        {"no empty line", "Subject: x\nkernel\n", "kernel", -1},
        {"two words in order", head + "kernel, then panic\n", "kernel panic", 45},
        {"second word ends at the 50th byte", head + at50, "kernel panic", 45},
        {"second word one byte beyond", head + "kernel" + gap(40) + "panic", "kernel panic", -1},
        {"words in the other order", head + "panic kernel\n", "kernel panic", -1},
        {"a later first word in reach", head + "kernel" + gap(60) + "kernel panic", "kernel panic",
         45 + 66},
        {"three words in order", head + "a b c", "a b c", 45},
        {"three words out of order", head + "a c b", "a b c", -1},
        {"second group", head + "xx panic", "oops;panic", 48},
        {"the earliest hit of any group", head + "one two", "two;one", 45},
        {"beyond the first 4 KB", head + gap(5000) + "kernel\n", "kernel", 45 + 5000},
        {"a header longer than the buffer", "X: " + gap(6000) + "\n\nkernel", "kernel", 6005},
        {"only the first hit counts", head + "kernel kernel kernel", "kernel", 45},
    };
    // Traced: in "a later first word in reach" the first "kernel" is too far from "panic", so the
    // hit is the second one, at 45 + 6 + 60; in the long header, "X: " plus 6000 dots plus two
    // newlines puts the body at 6005.
    for (const Case& c : cases) {
        write({c.message});
        EXPECT_EQ(search(0, c.keys), c.hit) << c.name;
    }
}

TEST_F(BodyTest, FindsTheTextAsTheReaderSeesIt) {
    // A header block that declares MIME, the given content type and transfer encoding, and ends
    // with the blank line.
    auto mime = [](const char* type, const char* encoding) {
        return "From: a\nSubject: s\nMIME-Version: 1.0\nContent-Type: " + std::string(type) +
               "\nContent-Transfer-Encoding: " + encoding + "\n\n";
    };
    constexpr int64_t decoded = -2; // a hit in decoded text, with no stored place
    struct Case {
        const char* name;
        std::string message;
        std::string keys;
        int64_t hit; // the hit's place in the message (its line's for folded text), -1 for none
    } cases[] = {
        {"plain ASCII: the stored bytes, the hit's own place", head + "a Kernel b\n", "kernel", 47},
        {"Latin folded", head + "x\nmeet ZO\xC3\x8B here\n", "zo\xC3\xAB", 47},
        {"Cyrillic folded", head + "\xD0\x9B\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBC ipsum\n",
         std::string(lorem) + " IPSUM", 45},
        {"Greek folded", head + "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91\n",
         "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1", 45},
        {"an accent typed apart", head + "Cafe\xCC\x81\n", "CAF\xC3\x89", 45},
        {"unlabelled ISO-8859-1",
         head + "la langue fran\xE7"
                "aise\n",
         "FRAN\xC3\x87"
         "AISE",
         45},
        {"quoted-printable",
         mime("text/plain; charset=iso-8859-1", "quoted-printable") + "la langue fra=\nn=E7aise\n",
         "fran\xC3\xA7"
         "aise",
         decoded},
        {"quoted-printable, not its stored bytes",
         mime("text/plain; charset=iso-8859-1", "quoted-printable") + "fran=E7aise\n", "E7aise",
         -1},
        {"base64 UTF-8",
         mime("text/plain; charset=utf-8", "base64") +
             "0J/RgNC40LLQtdGCLiDQm9C+0YDQtdC8INC40L/RgdGD0LwK\n",
         lorem, decoded},
        {"base64, an ASCII key", mime("text/plain", "base64") + "YSBrZXJuZWwgcGFuaWMK\n",
         "kernel panic", decoded},
        {"base64, a capital Z", mime("text/plain", "base64") + "WmVicmEK\n", "zebra", decoded},
        {"KOI8-R", mime("text/plain; charset=koi8-r", "8bit") + "\xEC\xCF\xD2\xC5\xCD\n", lorem,
         decoded},
        {"UTF-8 labelled plainly: the stored bytes",
         mime("text/plain; charset=utf-8", "8bit") + "a kernel\n", "KERNEL",
         static_cast<int64_t>(mime("text/plain; charset=utf-8", "8bit").size()) + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write({c.message});
        const int64_t got = search(0, c.keys);
        // With offset 0, a decoded hit makes got equal -1, the same as a miss; matchCount of 1
        // with no position is mapped to the sentinel instead.
        EXPECT_EQ(entries[0].matchCount == 1 && entries[0].matchPos == -1 ? decoded : got, c.hit);
    }
}

TEST_F(BodyTest, WindowEdgesNeitherLoseNorRepeatAHit) {
    // The two words placed across every edge of the first window, and the empty line too.
    for (size_t at = 4000; at < 4110; ++at) {
        // The gap puts "kernel" at byte at exactly: for at = 4093 it covers bytes 4093 to 4098 and
        // crosses the 4096-byte window.
        write({head + gap(at - head.size()) + "kernel and panic" + gap(20)});
        EXPECT_EQ(search(0, "kernel panic"), static_cast<int64_t>(at)) << at;
        EXPECT_EQ(entries[0].matchCount, 1);
    }
    for (size_t at = 4090; at < 4100; ++at) {
        // "X: " (3) plus at - 4 dots plus two newlines puts "kernel" at at + 1, while the blank
        // line moves across the window's end.
        write({"X: " + gap(at - 4) + "\n\nkernel"});
        EXPECT_EQ(search(0, "kernel"), static_cast<int64_t>(at + 1)) << at;
    }
}

TEST_F(BodyTest, ReadAheadGivesTheSameAnswersInAnyOrder) {
    // Headers of every length against the sixteen-byte steps of the blank-line scan, bodies
    // longer than the smaller buffers, a MIME body and one hit across two messages.
    std::vector<std::string> messages;
    for (size_t n = 0; n < 40; ++n) {
        std::string body = n % 3 == 0   ? gap(n * 7) + "Kernel then panic\n"
                           : n % 3 == 1 ? "nothing at all " + gap(n * 5) + "\n"
                                        : "kernel" + gap(50) + "panic\n";
        messages.push_back("X: " + gap(n) + "\n\n" + body);
    }
    // Together with the next message starting with "panic", this places the two words on either
    // side of a message boundary, where they must not count as one hit.
    messages.back() += "kernel";
    messages.push_back("panic\n\nkernel panic\n");
    // A Latin-1 byte in a body labelled ISO-8859-1, which sends this message through the decoding
    // path.
    messages.push_back("Content-Type: text/plain; charset=iso-8859-1\n\nkernel \xE9 panic\n");
    write(messages);
    const TSearchKeys keys = parseKeys("kernel panic");

    // The answers of the one-message-at-a-time search, which every read-ahead run below must
    // reproduce.
    std::vector<std::pair<int16_t, int64_t>> expected;
    for (size_t i = 0; i < entries.size(); ++i) {
        search(i, "kernel panic");
        expected.emplace_back(entries[i].matchCount, entries[i].matchPos);
    }
    std::vector<size_t> forward(entries.size()), backward, leaping;
    for (size_t i = 0; i < forward.size(); ++i)
        forward[i] = i;
    backward.assign(forward.rbegin(), forward.rend());
    for (size_t i = 0; i < forward.size(); ++i)
        leaping.push_back(i * 7 % forward.size());
    const TBodySearch body(keys);
    for (size_t capacity : {64u, 97u, 200u, 4096u})
        for (const auto* order : {&forward, &backward, &leaping}) {
            // A fresh read-ahead for each capacity and order, so no buffered bytes carry from one
            // run into the next; within a run it is shared across messages.
            TReadAhead ahead{buffer, capacity};
            for (size_t i : *order) {
                entries[i].matchPos = -1;
                body.matches(entries[i], fd, path, ahead);
                EXPECT_EQ(std::make_pair(entries[i].matchCount, entries[i].matchPos), expected[i])
                    << "message " << i << ", buffer " << capacity;
            }
        }
    // No box means no read failed in any run.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BodyTest, MatchAllAnswersInListOrderWhateverTheFileOrder) {
    write({head + "kernel\n", head + "nothing\n", head + "a kernel\n", head + "no\n",
           head + "nothing\n", head + "xx kernel\n"});
    // 45 for "kernel" at the body's start, 47 after "a ", 48 after "xx ".
    const std::vector<int64_t> hitAt = {45, -1, 47, -1, -1, 48}; // by file order
    // The list holds the messages in the other order; their line numbers in the index file may
    // be missing or repeated (entries made in memory), when the file positions order them.
    struct Case {
        const char* name;
        std::vector<int32_t> filePos;
    } cases[] = {
        {"numbered as in the index file", {0, 1, 2, 3, 4, 5}},
        {"not numbered", {-1, -1, -1, -1, -1, -1}},
        {"numbered twice", {0, 0, 1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMsgCollection list;
        for (size_t i = entries.size(); i-- > 0;) {
            auto* e = new TIndexEntry(entries[i]);
            e->filePos = c.filePos[i];
            list.atInsert(list.getCount(), e);
        }
        TMessageSearch search({"kernel", "", ""});
        ASSERT_TRUE(search.open(path));
        int ticks = 0;
        // The test expects one tick per two messages: six messages, three ticks.
        const std::vector<bool> hit = search.matchAll(list, 2, [&] { ++ticks; });
        ASSERT_EQ(hit.size(), entries.size());
        for (ccIndex i = 0; i < list.getCount(); ++i) {
            const size_t inFile = entries.size() - 1 - static_cast<size_t>(i);
            const TIndexEntry& e = *list.entry(i);
            EXPECT_EQ(hit[static_cast<size_t>(i)], hitAt[inFile] >= 0) << i;
            EXPECT_EQ(e.matchCount ? e.matchPos - e.offset : -1, hitAt[inFile]) << i;
        }
        EXPECT_EQ(ticks, 3);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BodyTest, StaysInsideItsMessage) {
    write({head + "nothing\n", head + "kernel\n"});
    // Message 0 ends before message 1's "kernel", so the search must stop at its own length.
    EXPECT_EQ(search(0, "kernel"), -1);
    EXPECT_EQ(search(1, "kernel"), 45);
    // A miss leaves the position of an earlier hit.
    entries[1].matchPos = 7;
    bodyMatches(entries[1], buffer, sizeof buffer, fd, path, parseKeys("oops"));
    EXPECT_EQ(entries[1].matchCount, 0);
    EXPECT_EQ(entries[1].matchPos, 7);
}

TEST_F(BodyTest, AReadErrorIsReportedAndIsNoHit) {
    write({head + "kernel\n"});
    TIndexEntry& e = entries[0];
    // Descriptor -1 makes the read fail; the result is no hit, and one box names the path and the
    // system's error text.
    EXPECT_EQ(bodyMatches(e, buffer, sizeof buffer, -1, path, parseKeys("kernel")), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(squeeze("Couldn't read " + path)), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(squeeze("Bad file descriptor")), std::string::npos) << boxes[0];
}

// The record's fields are, in order, text, subject and author; the last case shows that one
// message may pass on its author while the other passes on its text.
TEST_F(BodyTest, MessageSearchTriesAuthorSubjectThenText) {
    write({"From: ann\nSubject: s\n\n\n", "From: ann\nSubject: s\n\nthe Kernel\n"});
    entries[0].subject = "Kernel panic";
    entries[0].from = "ann@example.com (Ann)";
    entries[1].subject = "other";
    entries[1].from = "bob@example.com";
    struct Case {
        const char* name;
        TSearchRecord record;
        bool first, second;
    } cases[] = {
        {"text key in a subject, empty body", {"kernel", "", ""}, true, true},
        {"text key in neither", {"oops", "", ""}, false, false},
        {"subject words in any order", {"", "panic kernel", ""}, true, false},
        {"author", {"", "", "ANN"}, true, false},
        {"an author field of blanks lists all", {"", "", "  "}, true, true},
        {"an author group of one blank lists all", {"", "", "zed; "}, true, true},
        {"nothing given", {"", "", ""}, false, false},
        {"author of one message, text of the other", {"the kernel", "", "ann"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMessageSearch search(c.record);
        // The message file is opened only when there are text keys, since only those read bodies.
        if (search.hasTextKeys()) {
            ASSERT_TRUE(search.open(path));
        }
        EXPECT_EQ(search.matches(entries[0]), c.first);
        EXPECT_EQ(search.matches(entries[1]), c.second);
    }
    EXPECT_TRUE(boxes.empty());
    // The author field ";" parses to no group, so the message fails and one parse-error box
    // appears.
    TMessageSearch bad({"", "", ";"});
    EXPECT_FALSE(bad.matches(entries[0]));
    EXPECT_EQ(boxes.size(), 1u); // "Error in text entry"

    boxes.clear();
    TMessageSearch missing({"kernel", "", ""});
    // A missing file makes open return false and report the path in a box.
    EXPECT_FALSE(missing.open(dir + "/none.MSG"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(squeeze("Couldn't read " + dir + "/none.MSG")), std::string::npos);
}

} // namespace
