// Deleting and replacing one message of a message file of each kind: the other messages keep
// their bytes, the index is rebuilt, the marks of this and of the areas around it stay with
// their messages, and a write that fails half way leaves every file as it was.
#include "store/MessageRewrite.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/Indexer.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/FaultInjection.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

// Builds a small message with From and Subject headers. The extra count pads the body with 'x' so
// tests can make messages of different sizes.
std::string body(int i, size_t extra = 0) {
    return "From: Ann <ann@example.com>\nSubject: S" + std::to_string(i) + "\n\nBody " +
           std::to_string(i) + std::string(extra, 'x') + "\n";
}

// Gives n as four bytes, most significant first. For example, 300 gives 00 00 01 2C.
std::string be32(size_t n) {
    std::string b;
    for (int s = 24; s >= 0; s -= 8)
        b += static_cast<char>((n >> s) & 0xFF);
    return b;
}

// What the index describes as the message (the bytes from its offset), and its framing.
struct Kind {
    char letter;
    std::string (*stored)(const std::string& text); // the message as the index sees it
    std::string (*framed)(const std::string& text); // its bytes in the file
};

// 'b' puts a four-byte length before each message, and 'u' puts an rnews line that carries the
// size. 'm' starts each message with a "From " line and ends it with a blank line, and the index
// offset points past "From ", so the stored text starts with the rest of that line. 'M' puts a
// delimiter line before and after each message.
const Kind kinds[] = {
    {'b', [](const std::string& t) { return t; },
     [](const std::string& t) { return be32(t.size()) + t; }},
    {'u', [](const std::string& t) { return t; },
     [](const std::string& t) { return "#! rnews " + std::to_string(t.size()) + "\n" + t; }},
    {'m', [](const std::string& t) { return "ann Tue Jul  5 10:00:00 1994\n" + t + "\n"; },
     [](const std::string& t) { return "From ann Tue Jul  5 10:00:00 1994\n" + t + "\n"; }},
    {'M', [](const std::string& t) { return t; },
     [](const std::string& t) { return "\x01\x01\x01\x01\n" + t + "\x01\x01\x01\x01\n"; }},
};

struct IndexLine {
    int64_t offset;
    int64_t length;
    std::string subject;
};

// Splits each line on tabs. Field 0 is the offset, field 1 the subject, and field 4 the length;
// the other fields are ignored.
std::vector<IndexLine> readIndexFile(const std::string& path) {
    std::vector<IndexLine> out;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        size_t pos = 0;
        for (size_t tab; (tab = line.find('\t', pos)) != std::string::npos; pos = tab + 1)
            f.push_back(line.substr(pos, tab - pos));
        f.push_back(line.substr(pos));
        out.push_back({std::stoll(f[0]), std::stoll(f[4]), f[1]});
    }
    return out;
}

// One area of three messages between an area before it (2 marks) and one after it.
struct AreaFixture : ::testing::Test {
    TempDir dir;
    RecordingReporter reporter;
    TAreaFiles area;
    const std::string before = "\x01\x01";
    std::string after = "\x02\x09";
    const std::string run = "\x01\x02\x08";

    // Frames the texts, writes the message file, indexes it, and writes the bookmark file. The
    // ASSERT only returns from make, so a failed index stops this helper and not the caller's
    // loop.
    void make(const Kind& k, const std::vector<std::string>& texts) {
        std::string bytes;
        for (const std::string& t : texts)
            bytes += k.framed(t);
        area.msgPath = dir / "0000001.MSG";
        area.idxPath = dir / "0000001.idx";
        area.kind = k.letter;
        area.bookmarkPath = dir / "savedmsg.bkm";
        area.runOffset = fileSignatureSize + before.size();
        area.runLength = static_cast<long>(texts.size());
        writeFile(area.msgPath, bytes);
        ASSERT_EQ(indexArea(area.msgPath, area.idxPath, k.letter), static_cast<long>(texts.size()));
        writeFile(area.bookmarkPath, std::string(FileSignature, fileSignatureSize) + before +
                                         run.substr(0, texts.size()) + after);
    }

    // Only the offset, subject and length of the chosen index line are filled in. The other text
    // fields stay empty.
    TIndexEntry entry(size_t i) {
        IndexLine l = readIndexFile(area.idxPath).at(i);
        return TIndexEntry(l.offset, "", l.subject, "", "", std::to_string(l.length), "");
    }

    // The messages as the rebuilt index describes them, read from the file.
    std::vector<std::string> messages() {
        std::string file = readFile(area.msgPath);
        std::vector<std::string> out;
        for (const IndexLine& l : readIndexFile(area.idxPath))
            out.push_back(
                file.substr(static_cast<size_t>(l.offset), static_cast<size_t>(l.length)));
        return out;
    }

    // Returns every bookmark byte after the signature: the earlier area's marks, this run, and the
    // later area's marks.
    std::string marks() { return readFile(area.bookmarkPath).substr(fileSignatureSize); }

    // A nullopt text deletes message i, and any other text replaces it. The tests expect -2 when
    // messageSplice finds nothing to splice, and otherwise applySplice's result: the area's new
    // message count, or -1 on failure.
    long change(size_t i, const std::optional<std::string>& text) {
        std::optional<TSplice> s = messageSplice(area.msgPath, area.kind, entry(i), text);
        if (!s) return -2;
        return applySplice(area, *s, text ? ChangeReport::editing : ChangeReport::deleting);
    }
};

// For each kind and each position, the removed message takes its mark out of the run. The marks of
// the areas before and after, and the bytes of the other messages, stay as they were.
TEST_F(AreaFixture, DeletingAMessageKeepsTheOthersAndTheMarksOfEveryArea) {
    for (const Kind& k : kinds) {
        for (size_t gone = 0; gone < 3; ++gone) {
            SCOPED_TRACE(std::string("kind ") + k.letter + ", deleting message " +
                         std::to_string(gone));
            std::vector<std::string> texts = {body(0), body(1), body(2)};
            make(k, texts);
            ASSERT_EQ(change(gone, std::nullopt), 2);

            std::vector<std::string> expected, expectedMarks;
            std::string marksLeft;
            for (size_t i = 0; i < 3; ++i)
                if (i != gone) {
                    expected.push_back(k.stored(texts[i]));
                    marksLeft += run[i];
                }
            EXPECT_EQ(messages(), expected);
            EXPECT_EQ(marks(), before + marksLeft + after);
            EXPECT_TRUE(reporter.texts.empty());
        }
    }
}

TEST_F(AreaFixture, DeletingTheOnlyMessageLeavesAnEmptyAreaWithoutIndex) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(std::string("kind ") + k.letter);
        make(k, {body(0)});
        // A return of 0 means no messages remain. The index file is removed, and reindexing the
        // now-empty file finds nothing.
        ASSERT_EQ(change(0, std::nullopt), 0);
        EXPECT_FALSE(std::filesystem::exists(area.idxPath));
        EXPECT_EQ(indexArea(area.msgPath, area.idxPath, k.letter), 0);
        EXPECT_EQ(marks(), before + after);
    }
}

// The middle message shrinks, grows by 20000 bytes, or loses its final newline. The messages on
// both sides must keep their bytes and their marks.
TEST_F(AreaFixture, EditingAMessageInTheMiddleKeepsTheMessagesAfterIt) {
    const struct {
        const char* what;
        std::string text;
    } edits[] = {
        {"shrinks", "From: Ann <ann@example.com>\nSubject: S1\n\nShort\n"},
        {"grows", body(1, 20000)},
        {"loses its last newline", "From: Ann <ann@example.com>\nSubject: S1\n\nNo end"},
    };
    for (const Kind& k : kinds) {
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string("kind ") + k.letter + ", the message " + e.what);
            std::vector<std::string> texts = {body(0), body(1, 300), body(2, 5000)};
            make(k, texts);
            // An mbox message begins with the rest of its "From " line.
            const std::string envelope = k.letter == 'm' ? "ann Tue Jul  5 10:00:00 1994\n" : "";
            ASSERT_EQ(change(1, envelope + e.text), 3);
            std::vector<std::string> got = messages();
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[0], k.stored(texts[0]));
            EXPECT_EQ(got[2], k.stored(texts[2]));
            // Mailboxes need the line ended, or the next separator would join it.
            std::string edited = envelope + e.text;
            if ((k.letter == 'm' || k.letter == 'M') && edited.back() != '\n') edited += '\n';
            // Only the start is compared, because for 'm' the stored message also includes the
            // blank line added by the framing.
            EXPECT_EQ(got[1].substr(0, edited.size()), edited);
            EXPECT_EQ(marks(), before + run + after);
        }
    }
}

// Body lines starting with "From " get a ">" in front, so they are not read as message separators
// and the area still holds three messages.
TEST_F(AreaFixture, AnEditedMailboxMessageStaysOneMessage) {
    make(kinds[2], {body(0), body(1), body(2)});
    std::string text = "ann Tue Jul  5 10:00:00 1994\nSubject: S1\n\nFrom here on\nFrom me\n";
    ASSERT_EQ(change(1, text), 3);
    EXPECT_EQ(messages()[1],
              "ann Tue Jul  5 10:00:00 1994\nSubject: S1\n\n>From here on\n>From me\n");
}

// Offset 7 with length 10 does not fit the 'b' framing, and reading a 'b' file as 'u' fails too.
// Neither case yields a splice, and the file stays as it was.
TEST_F(AreaFixture, AnIndexThatNoLongerFitsTheFileChangesNothing) {
    make(kinds[0], {body(0), body(1)});
    const std::string file = readFile(area.msgPath);
    TIndexEntry wrong(7, "", "S0", "", "", "10", "");
    EXPECT_FALSE(messageSplice(area.msgPath, 'b', wrong, std::nullopt));
    EXPECT_FALSE(messageSplice(area.msgPath, 'u', entry(1), std::nullopt));
    EXPECT_EQ(readFile(area.msgPath), file);
}

// The file size limit lasts only for the inner block. A limit of 300 stops the grown message file,
// since each message is over 200 bytes. A limit of 5000 lets the message file through but stops
// the bookmark file, which is over 6000 bytes. Either way the result is -1, one report starting
// with the expected text, all three files unchanged, and no extra file left in the directory.
TEST_F(AreaFixture, AWriteThatFailsHalfWayLeavesEveryFileAsItWas) {
    // The area after this one owns many marks, so the bookmark file is the largest file.
    after = std::string(6000, '\x02');
    const struct {
        const char* where;
        rlim_t limit;
        std::string reportStart;
    } cases[] = {
        {"message file", 300, "Error changing message in "},
        {"bookmark file", 5000, "Unable to write to " + (dir / "savedmsg.bkm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        make(kinds[0], {body(0, 200), body(1, 200), body(2, 200)});
        const std::string msg = readFile(area.msgPath), idx = readFile(area.idxPath),
                          bkm = readFile(area.bookmarkPath);
        reporter.texts.clear();
        long result;
        {
            faultinjection::FileSizeLimit limit(c.limit);
            result = change(1, body(1, 1000));
        }
        EXPECT_EQ(result, -1);
        ASSERT_EQ(reporter.texts.size(), 1u);
        EXPECT_EQ(reporter.texts[0].rfind(c.reportStart, 0), 0u) << reporter.texts[0];
        EXPECT_EQ(readFile(area.msgPath), msg);
        EXPECT_EQ(readFile(area.idxPath), idx);
        EXPECT_EQ(readFile(area.bookmarkPath), bkm);
        size_t files = 0;
        for (auto& f : std::filesystem::directory_iterator(dir.path)) {
            (void)f;
            ++files;
        }
        EXPECT_EQ(files, 3u) << "a new file was left beside the old ones";
    }
}

// Marks of messages before the splice stay with them, and messages after it are found at their old
// offset shifted by the change in size. For "longer", 150 bytes replace 100, so 200 moves to 250
// and keeps 0x08. Messages found inside the new range take the replaced message's mark, so a split
// gives 0x02 twice. When none starts there, for example 50 bytes ending at 150, that mark is
// dropped.
TEST(RealignedRun, MarksFollowTheirMessagesWhateverTheEditMadeOfTheFile) {
    // Old messages at 0, 100 and 200 with marks 1, 2, 8; the middle one [100, 200) is replaced.
    const std::vector<int64_t> old = {0, 100, 200};
    const std::string marks = "\x01\x02\x08";
    const struct {
        const char* what;
        size_t newBytes;
        std::vector<int64_t> found;
        std::string expected;
    } cases[] = {
        {"deleted", 0, {0, 100}, std::string("\x01\x08", 2)},
        {"longer", 150, {0, 100, 250}, "\x01\x02\x08"},
        {"split in two", 150, {0, 100, 180, 250}, "\x01\x02\x02\x08"},
        {"no longer a message", 50, {0, 150}, std::string("\x01\x08", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces bytes 100 to 200 with newBytes bytes.
        TSplice s{100, 200, std::string(c.newBytes, 'x')};
        EXPECT_EQ(realignedRun(marks, old, c.found, s), c.expected);
    }
}

} // namespace
