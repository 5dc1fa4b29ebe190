/*
 * Tests for the message store: parsing tab-separated index lines into TIndexEntry, matching
 * subjects and authors against kill pick lists, and loading an index file together with its area's
 * run of one-byte marks from a bookmark file. The marks tests cover markArea, confirmMarkArea,
 * runOffset and writeMarks, which rewrite one area's run in place after the file signature and
 * leave every other byte alone. Fixtures set the globals sortKey, subjectKillList and
 * authorKillList, and their destructors restore or clear them so later tests do not inherit them.
 * Every report goes to a RecordingReporter, whose texts, kinds and prepared answers the tests
 * check.
 */
#include "app/ReaderApp.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/IndexReader.h"
#include "store/KillMatch.h"
#include "store/Marks.h"
#include "store/MessageOrder.h"
#include "store/MsgList.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace storetest;

namespace {

// Every bookmark file written here starts with these signature bytes. The offsets 35 and 37 used
// below take the signature to fill 35 bytes, so the first area's run starts at 35.
const std::string kSignature(FileSignature, fileSignatureSize);

// A line holds seven tab-separated fields (offset, subject, from, date, length, thread marks,
// lines) and must end in a newline. An empty lines field reads as "-", and the lines field takes
// everything after the sixth tab, tabs included. Leading spaces before the offset are allowed. A
// negative or non-numeric offset, or a length of more than ten characters, fails the parse.
TEST(IndexLineTest, Fields) {
    // Subject and lines are only checked when ok says the parse should succeed.
    struct Case {
        std::string line;
        bool ok;
        const char* subject;
        const char* lines;
    } cases[] = {
        {"12\tsubj\tfrom\tdate\t34\t>>\t7\n", true, "subj", "7"},
        {"12\tsubj\tfrom\tdate\t34\t>>\t\n", true, "subj", "-"},
        {"12\ts\tf\td\t34\t\tlast\twith tab\n", true, "s", "last\twith tab"},
        {"  7\t\t\t\t1\t\t\n", true, "", "-"},
        {"12\tsubj\tfrom\tdate\t34\t>>\n", false, "", ""},          // a tab missing
        {"12\tsubj\tfrom\tdate\t34\t>>\t7", false, "", ""},         // no newline
        {"-5\tsubj\tfrom\tdate\t34\t\t7\n", false, "", ""},         // negative offset
        {"x\tsubj\tfrom\tdate\t34\t\t7\n", false, "", ""},          // no offset
        {"1\tsubj\tfrom\tdate\t12345678901\t\t7\n", false, "", ""}, // length of 11 characters
    };
    for (const Case& c : cases) {
        TIndexEntry e;
        // Starting from 0xFF shows that a successful parse clears the flags rather than leaving
        // them as they were.
        e.flags = 0xFF;
        ASSERT_EQ(parseIndexLine(c.line, e), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(e.subject, c.subject);
        EXPECT_EQ(e.lines, c.lines);
        EXPECT_EQ(e.flags, 0);
        EXPECT_EQ(e.matchPos, -1);
    }
    TIndexEntry e;
    ASSERT_TRUE(parseIndexLine("9\tS\tF\tD\t1234567890\t>\tL\n", e));
    EXPECT_EQ(e.offset, 9);
    EXPECT_EQ(e.from, "F");
    EXPECT_EQ(e.date, "D");
    // Ten digits is the longest length that still parses, so this checks that the whole value is
    // kept.
    EXPECT_EQ(std::string(e.length), "1234567890");
    EXPECT_EQ(e.threadMarks, ">");
}

// The dir member is declared first, so it is built before the pick lists that use paths inside it
// and destroyed after them. The constructor installs both lists as the global kill lists, and the
// destructor clears them so no later test matches against them.
struct KillTest : ::testing::Test {
    TempDir dir;
    TPickList subjects{dir / "KELVARA.PL4"};
    TPickList authors{dir / "KELVARA.PL5"};
    KillTest() {
        subjectKillList = &subjects;
        authorKillList = &authors;
    }
    ~KillTest() override {
        subjectKillList = nullptr;
        authorKillList = nullptr;
    }
};

// Subjects match exactly and are case-sensitive for ASCII. Exactly one four-character "Re: "
// prefix, in any case, is taken off both the subject and the entry. Authors must match the whole
// From text. Encoded words are decoded before comparing. An entry with non-ASCII text is compared
// case-folded and normalized, so "CAF\xC3\x89" and a separately typed combining accent still
// match.
TEST_F(KillTest, Matches) {
    for (const char* s : {"Tea", "re: Coffee", "Case", "Caf\xC3\xA9"})
        subjects.insertText(s);
    authors.insertText("a@b.org (A B)");
    authors.insertText("Herv\xC3\xA9 <h@x.org>");
    struct Case {
        const char* subject;
        const char* from;
        bool killed;
    } cases[] = {
        {"Tea", "", true},
        {"Re: Tea", "", true},
        {"RE: Tea", "", true},
        {"re: re: Tea", "", false}, // only one prefix is taken off
        {"tea", "", false},         // case counts
        {"Re:Tea", "", false},      // the prefix is four characters
        {"Tea ", "", false},
        {"Coffee", "", true}, // the entry loses its prefix too
        {"rE: Coffee", "", true},
        {"case", "", false},
        {"other", "a@b.org (A B)", true},
        {"other", "a@b.org (A B) ", false},
        {"other", "A@b.org (A B)", false},
        {"other", "a@b.org", false},
        // Entries made from decoded text kill the encoded forms too.
        {"=?ISO-8859-1?Q?Caf=E9?=", "", true},
        {"Re: =?ISO-8859-1?Q?Caf=E9?=", "", true},
        // An entry beyond ASCII matches as a search does, its case folded.
        {"=?ISO-8859-1?Q?CAF=C9?=", "", true},
        {"CAF\xC3\x89", "", true},
        {"Cafe\xCC\x81", "", true}, // the accent typed apart
        {"Cafe", "", false},
        {"other", "=?UTF-8?B?SGVydsOp?= <h@x.org>", true},
        {"other", "=?UTF-8?B?SGVydsOp?= <h@x.org> ", false},
        {"other", "HERV\xC3\x89 <H@X.ORG>", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(killMatch(c.subject, c.from), c.killed) << c.subject << " / " << c.from;
    // With fewer than four characters there is no prefix to take off, so skipRe returns the text
    // unchanged.
    EXPECT_EQ(std::string(skipRe("Re: x")), "x");
    EXPECT_EQ(std::string(skipRe("Re")), "Re");
    // When neither kill list is set, nothing is killed.
    subjectKillList = authorKillList = nullptr;
    EXPECT_FALSE(killMatch("Tea", "a@b.org (A B)"));
}

// The fixture saves sortKey and restores it in its destructor, because readIndex orders the list
// by this global.
struct ReadIndexTest : ::testing::Test {
    TempDir dir;
    RecordingReporter reports;
    TMsgCollection list;
    int16_t oldSortKey = sortKey;
    std::string idx = dir / "0000001.idx";
    std::string bmk = dir / "PACKET.BKM";

    ~ReadIndexTest() override { sortKey = oldSortKey; }
    // Returns the subjects in list order, which is the order sortKey chose.
    std::vector<std::string> subjects() {
        std::vector<std::string> s;
        for (ccIndex i = 0; i < list.getCount(); ++i)
            s.push_back(list.entry(i)->subject);
        return s;
    }
};

// The bookmark file holds two marks of another area, then this area's three marks at offset 37,
// then one tail byte. Byte 0x01 comes back as msgRead and 0x02 as msgSaved. The third byte is
// zero, but "Re: spam" becomes "spam" once its prefix is taken off, and that matches the kill
// list, so the entry gets msgKilled.
TEST_F(ReadIndexTest, MarksBelongToTheMessagesOfTheIndexFileWhateverTheOrder) {
    writeFile(idx, "10\tjan one\ta\t1 Jan 94\t5\t\t1\n"
                   "20\tjan three\tb\t3 Jan 94\t5\t\t1\n"
                   "30\tRe: spam\tc\t2 Jan 94\t5\t\t1\n");
    // Another area's run first, then this one's (one byte per line of the index), then a tail.
    writeFile(bmk, kSignature + "\x07\x07" + std::string("\x01\x02\x00", 3) + "\x05");
    TempDir killDir;
    TPickList kills(killDir / "KELVARA.PL4");
    kills.insertText("spam");
    subjectKillList = &kills;
    // As after a restart: each order a program run may start with finds the same marks.
    struct Case {
        int16_t key;
        std::vector<std::string> order;
    } cases[] = {
        {0, {"jan one", "Re: spam", "jan three"}},
        {1, {"jan one", "jan three", "Re: spam"}},
        {2, {"jan one", "jan three", "Re: spam"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        sortKey = c.key;
        list.freeAll();
        // Arguments 37 and 3 are the run offset and run length. A return of 1 means the load
        // succeeded.
        EXPECT_EQ(readIndex(list, idx, bmk, 37, 3), 1);
        EXPECT_TRUE(reports.texts.empty());
        EXPECT_EQ(subjects(), c.order);
        for (ccIndex i = 0; i < list.getCount(); ++i) {
            const TIndexEntry& e = *list.entry(i);
            uint8_t expected = e.offset == 10 ? msgRead : e.offset == 20 ? msgSaved : msgKilled;
            EXPECT_EQ(e.flags, expected) << e.subject;
            // filePos is the entry's line number in the index file (offset 30 gives (30 - 10) / 10
            // = 2), which is what ties a mark to its message whatever the sort order.
            EXPECT_EQ(e.filePos, (e.offset - 10) / 10);
        }
    }
    subjectKillList = nullptr;
    EXPECT_EQ(list.entry(1)->lines, "1");
}

// The test loads 3000 entries and measures heap growth with mallinfo2. Growth under 24 bytes per
// entry shows that entries and their texts are not allocated one by one on the heap.
TEST_F(ReadIndexTest, LoadedEntriesLiveInTheListsArena) {
    std::string index;
    for (int i = 0; i < 3000; ++i)
        index += std::to_string(i * 10) + "\tsubject number " + std::to_string(i) +
                 "\tauthor@example.com (Some Author)\tTue, 05 Jul 1994 10:00\t5\t>>\t12\n";
    writeFile(idx, index);
    writeFile(bmk, kSignature + std::string(3000, '\0'));
    sortKey = sortBySubject;

    // Nearly nothing of a loaded list is on the heap: its pointers, no piece per entry.
    auto list = std::make_unique<TMsgCollection>();
    const size_t heapBefore = mallinfo2().uordblks;
    ASSERT_EQ(readIndex(*list, idx, bmk, 35, 3000), 1);
    const size_t heapAfter = mallinfo2().uordblks;
    // The std::min stops the unsigned subtraction from wrapping if the heap shrank during the
    // load.
    EXPECT_LT(heapAfter - std::min(heapAfter, heapBefore), 3000u * 24) << "bytes of heap";
    EXPECT_EQ(list->entry(0)->subject, "subject number 0");
    EXPECT_TRUE(list->arena().owns(list->entry(0)));

    // Loading again after the entries were freed starts a new arena, not a bigger one.
    const size_t mapped = list->arena().mapped();
    list->freeAll();
    ASSERT_EQ(readIndex(*list, idx, bmk, 35, 3000), 1);
    EXPECT_EQ(list->arena().mapped(), mapped);

    // A copy owns its texts, and a text set on a loaded entry is its own: both outlive the list.
    TIndexEntry copy = *list->entry(5);
    TIndexEntry* changed = list->entry(6);
    changed->subject = std::string(100, 'x');
    // substr(7) drops "author@", leaving "example.com (Some Author)".
    changed->from = changed->from.view().substr(7); // its own text, taken in part
    EXPECT_EQ(changed->from, "example.com (Some Author)");
    // Destroying the list frees its arena. The copy and the changed texts are read after this
    // point to show they don't depend on it.
    list.reset();
    EXPECT_EQ(copy.subject, "subject number 1001");
    EXPECT_EQ(copy.from, "author@example.com (Some Author)");
    EXPECT_EQ(copy.threadMarks, ">>");
    EXPECT_EQ(copy.lines, "12");
}

// Every case expects readIndex to return 0, to keep the entries read before the failure, to make
// exactly one report, and to leave the bookmark file unchanged without creating the missing one. A
// run length of -1 puts no area limit on the marks, so only the end of the bookmark file bounds
// them: five index lines against four mark bytes fails with "Unexpected end of file".
TEST_F(ReadIndexTest, Failures) {
    const std::string corrupt =
        " file is corrupt or incompatible, select Restore Indexes from News Incoming menu";
    const std::string good = "10\tfirst\ta\td\t5\t\t\n";
    writeFile(bmk, kSignature + std::string(4, '\0'));
    struct Case {
        const char* name;
        std::string index; // none: no index file
        bool haveBookmark;
        long runLength;
        size_t listed;
        std::string report;
    } cases[] = {
        {"missing index", "", true, -1, 0, "Unable to read " + idx + "\nNo such file or directory"},
        {"index line of 600 characters",
         good + "20\t" + std::string(590, 's') + "\ta\td\t5\t\t\n" + good, true, -1, 1,
         idx + corrupt},
        {"line without its newline", good + "20\ts\ta\td\t5\t\t", true, -1, 1, idx + corrupt},
        {"more messages than the area owns marks for", good + good + good, true, 2, 2,
         idx + corrupt},
        {"bookmark file missing", good, false, -1, 1,
         "Unable to read " + (dir / "NONE.BKM") + "\nNo such file or directory"},
        {"bookmark file ending inside the run", good + good + good + good + good, true, -1, 5,
         "Unable to read " + bmk + "\nUnexpected end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(idx);
        if (!c.index.empty()) writeFile(idx, c.index);
        std::string bookmarkBytes = readFile(bmk);
        std::string path = c.haveBookmark ? bmk : dir / "NONE.BKM";
        reports.texts.clear();
        list.freeAll();
        EXPECT_EQ(readIndex(list, idx, path, 35, c.runLength), 0);
        EXPECT_EQ(static_cast<size_t>(list.getCount()), c.listed);
        EXPECT_EQ(reports.texts, std::vector<std::string>{c.report});
        EXPECT_EQ(readFile(bmk), bookmarkBytes);
        EXPECT_FALSE(std::filesystem::exists(dir / "NONE.BKM"));
    }

    reports.texts.clear();
    list.freeAll();
    writeFile(idx, good);
    // Setting low on the reporter makes readIndex fail with the News group message in place of a
    // file error.
    reports.low = true;
    EXPECT_EQ(readIndex(list, idx, bmk, 35), 0);
    EXPECT_EQ(reports.texts, std::vector<std::string>{"Couldn't read messages in News group"});
}

// A bookmark file of two areas ("    2 a" and "    3 b") and a tail.
struct MarksTest : ::testing::Test {
    TempDir dir;
    RecordingReporter reports;
    TAreaCollection areas;
    std::string bmk = dir / "PACKET.BKM";
    int16_t oldSortKey = sortKey;
    ~MarksTest() override { sortKey = oldSortKey; }
    MarksTest() {
        areas.insert(new TAreaEntry("    2 a", "a.msg", "a.idx"));
        areas.insert(new TAreaEntry("    3 b", "b.msg", "b.idx"));
        writeFile(bmk, kSignature + std::string("\x0B\x00\x0B\x02\x08\xEE", 6));
    }
    std::string run() { return readFile(bmk).substr(35); }
};

// Marking unread clears only bit 0x01 (0x0B becomes 0x0A), and marking read sets it (0x02 becomes
// 0x03, 0x08 becomes 0x09). The saved and killed bits, and every byte outside the chosen area,
// keep their values.
TEST_F(MarksTest, MarkAreaReadAndUnread) {
    EXPECT_TRUE(markArea(areas, 1, false, bmk));
    EXPECT_EQ(run(), std::string("\x0B\x00\x0A\x02\x08\xEE", 6)); // saved and killed stay
    EXPECT_TRUE(markArea(areas, 1, true, bmk));
    EXPECT_EQ(run(), std::string("\x0B\x00\x0B\x03\x09\xEE", 6));
    EXPECT_TRUE(markArea(areas, 0, false, bmk));
    EXPECT_EQ(run(), std::string("\x0A\x00\x0B\x03\x09\xEE", 6));
    EXPECT_TRUE(reports.texts.empty());

    // A file that ends inside the run: the bytes there are marked, the file keeps its length.
    writeFile(bmk, kSignature + std::string("\x00\x00\x00\x00", 4));
    // Area b's run covers offsets 37 to 39, but the file ends at 39. The two bytes that exist get
    // 0x01, then markArea reports the short file and returns false.
    EXPECT_FALSE(markArea(areas, 1, true, bmk));
    EXPECT_EQ(run(), std::string("\x00\x00\x01\x01", 4));
    EXPECT_EQ(reports.texts,
              std::vector<std::string>{"Unable to write to " + bmk + "\nUnexpected end of file"});

    // A missing file is not created.
    reports.texts.clear();
    EXPECT_FALSE(markArea(areas, 0, true, dir / "NONE.BKM"));
    EXPECT_FALSE(std::filesystem::exists(dir / "NONE.BKM"));
    EXPECT_EQ(reports.texts, std::vector<std::string>{"Unable to write to " + (dir / "NONE.BKM") +
                                                      "\nNo such file or directory"});
}

// A count of -1 adds nothing to later runs, so area a still starts at 35. Marking the broken area
// succeeds and changes no byte.
TEST_F(MarksTest, AnAreaWithCountMinusOneOwnsNoMarks) {
    areas.atInsert(0, new TAreaEntry("   -1 broken", "x.msg", "x.idx"));
    EXPECT_EQ(runOffset(areas, 1), 35);
    EXPECT_EQ(runOffset(areas, 2), 37);
    EXPECT_TRUE(markArea(areas, 0, true, bmk));
    EXPECT_TRUE(markArea(areas, 2, true, bmk));
    EXPECT_EQ(run(), std::string("\x0B\x00\x0B\x03\x09\xEE", 6));
}

// A false answer leaves the file untouched and returns false. The question's wording depends on
// whether the area is being marked read or unread.
TEST_F(MarksTest, ConfirmMarkAreaAsks) {
    std::string before = run();
    reports.answers = {false};
    EXPECT_FALSE(confirmMarkArea(areas, 1, true, bmk));
    EXPECT_EQ(run(), before);
    reports.answers = {true};
    EXPECT_TRUE(confirmMarkArea(areas, 1, false, bmk));
    EXPECT_EQ(run(), std::string("\x0B\x00\x0A\x02\x08\xEE", 6));
    EXPECT_EQ(reports.texts, (std::vector<std::string>{"Set all messages in b to read?",
                                                       "Mark all messages in b as un-read?"}));
    EXPECT_EQ(reports.kinds,
              (std::vector<ReportKind>{ReportKind::confirmation, ReportKind::confirmation}));
}

// writeMarks writes each entry's flags at the run offset plus its filePos, not at its place in the
// list. With flags a=1, b=2, c=3 at positions 1, 2, 0, the bytes come out as 3, 1, 2.
TEST_F(MarksTest, WriteMarksByPlaceInTheIndexFile) {
    TMsgCollection list;
    sortKey = 2;
    std::vector<TIndexEntry*> entries;
    // Subjects in index-file order: c, a, b; the list holds them as a, b, c.
    for (const char* s : {"c", "a", "b"}) {
        auto* e = new TIndexEntry(0, "", s, "", "", "1", "");
        e->flags = static_cast<uint8_t>(s[0] - 'a' + 1);
        e->filePos = static_cast<int32_t>(entries.size());
        entries.push_back(e);
    }
    list.insertAll(entries);
    EXPECT_TRUE(writeMarks(bmk, list, 37));
    EXPECT_EQ(run(), std::string("\x0B\x00\x03\x01\x02\xEE", 6)); // c, a, b

    // A place no entry holds (its message was taken out) keeps its byte.
    list.atFree(0);              // a
    list.entry(0)->flags = 0x09; // b
    writeFile(bmk, kSignature + std::string("\x0B\x00\x00\x00\x00\xEE", 6));
    EXPECT_TRUE(writeMarks(bmk, list, 37));
    EXPECT_EQ(run(), std::string("\x0B\x00\x03\x00\x09\xEE", 6));

    // Nothing to store: nothing is opened or reported.
    TMsgCollection empty;
    // An empty list returns true without opening the file. A non-empty list against a missing file
    // reports it, returns false, and creates nothing.
    EXPECT_TRUE(writeMarks(dir / "NONE.BKM", empty, 35));
    EXPECT_TRUE(reports.texts.empty());
    EXPECT_FALSE(writeMarks(dir / "NONE.BKM", list, 35));
    EXPECT_FALSE(std::filesystem::exists(dir / "NONE.BKM"));
    EXPECT_EQ(reports.texts, std::vector<std::string>{"Unable to write to " + (dir / "NONE.BKM") +
                                                      "\nNo such file or directory"});
}

// The index lists z, y, x at positions 0, 1, 2, and sorting by subject puts x first. x gets the
// third mark, 0x08, and z gets the first, 0x0B. Setting msgRead on x writes 0x09 back at the third
// place.
TEST_F(MarksTest, MarksSurviveALoadAndStoreRoundTrip) {
    // The run read by readIndex and written back by writeMarks is the same bytes.
    sortKey = 2;
    std::string idx = dir / "b.idx";
    writeFile(idx, "1\tz\ta\td\t1\t\t\n2\ty\ta\td\t1\t\t\n3\tx\ta\td\t1\t\t\n");
    TMsgCollection list;
    ASSERT_EQ(readIndex(list, idx, bmk, runOffset(areas, 1), areaRunLength(*areas.entry(1))), 1);
    EXPECT_EQ(list.entry(0)->subject, "x");
    EXPECT_EQ(list.entry(0)->flags, 0x08);
    EXPECT_EQ(list.entry(2)->subject, "z");
    EXPECT_EQ(list.entry(2)->flags, 0x0B);
    list.entry(0)->flags |= msgRead;
    EXPECT_TRUE(writeMarks(bmk, list, runOffset(areas, 1)));
    EXPECT_EQ(run(), std::string("\x0B\x00\x0B\x02\x09\xEE", 6));
}

} // namespace
