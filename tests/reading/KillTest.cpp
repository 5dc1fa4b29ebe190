// The kill lists of a session: loading, the order of their entries, adding through the Kill
// command with its two dialogs, and the file written at once.
#include "reading/KillLists.h"

#include "tests/reading/ReadingFixture.h"

#include "reading/KillListDialog.h"
#include "reading/MsgWindow.h"
#include "store/FileSignature.h"
#include "store/KillMatch.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"
#include "tests/support/FaultInjection.h"
#include "ui/InputLine.h"
#include "ui/Keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace readingtest;

namespace {

using Texts = std::vector<std::string>;
// Built with an explicit length, so the signature bytes are kept whole whatever they contain;
// every kill-list file written below starts with them.
const std::string kSignature(FileSignature, fileSignatureSize);

// Reads the whole file as bytes; a missing file gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Lists the items in order. A null list gives an empty vector, because the loop condition tests
// the pointer before each access.
Texts texts(TPickList* list) {
    Texts out;
    for (ccIndex i = 0; list && i < list->getCount(); ++i)
        out.push_back(list->itemText(i));
    return out;
}

// Joins every screen row with newlines so a caption can be searched for anywhere on the screen.
std::string screenText(THeadlessDriver& drv) {
    std::string all;
    for (int y = 0; y < drv.size().y; ++y)
        all += drv.rowText(y) + "\n";
    return all;
}

struct KillTest : ScreenTest {
    // The subject kill list lives in PL4 and the author list in PL5, both in the work directory
    // set in the constructor.
    std::string subjects = dir + "/KELVARA.PL4";
    std::string authors = dir + "/KELVARA.PL5";
    std::vector<std::string> boxes;

    KillTest() {
        // snprintf copies the test directory into the fixed-size workDir, cutting it short rather
        // than overflowing; the kill-list files are looked for there.
        std::snprintf(setup.paths.workDir, sizeof setup.paths.workDir, "%s", dir.c_str());
        // Every box that appears while the queue is idle is recorded and dismissed with Enter, so
        // reports neither block the test nor go unseen.
        d.onEmpty = [this](THeadlessDriver& drv) {
            boxes.push_back(boxText(drv));
            drv.postKey(kbEnter);
        };
    }
    // The hook captures this, so it is cleared before the fixture dies; releasing the global lists
    // keeps them from reaching the next test.
    ~KillTest() override {
        d.onEmpty = nullptr;
        releaseKillLists();
    }
};

// A missing file loads an empty list silently. Entries, duplicates included, load in file order. A
// damaged or truncated signature loads nothing and is reported in one box.
TEST_F(KillTest, ListsLoadInFileOrder) {
    struct Case {
        const char* name;
        bool exists;
        std::string bytes;
        Texts loaded;
        bool reported;
    } cases[] = {
        {"missing file", false, "", {}, false},
        {"entries", true, kSignature + "Tea\nre: Tea\nTea\n", {"Tea", "re: Tea", "Tea"}, false},
        {"damaged signature",
         true,
         "Kelvara Offline Leader" + std::string(13, ' ') + "Tea\n",
         {},
         true},
        {"cut inside the signature", true, kSignature.substr(0, 20), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier file is deleted so the missing-file case really has none; a failure here,
        // when there is no file, does no harm.
        std::remove(subjects.c_str());
        if (c.exists) writeFile(subjects, c.bytes);
        boxes.clear();
        loadKillLists();
        // Both lists exist after loading even without files. Only the subject file is ever written
        // here, so the author list always loads empty.
        ASSERT_NE(subjectKillList, nullptr);
        ASSERT_NE(authorKillList, nullptr);
        EXPECT_EQ(texts(subjectKillList), c.loaded);
        EXPECT_EQ(texts(authorKillList), Texts{});
        ASSERT_EQ(boxes.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            // The report is searched for as a substring, so other text in the box does not matter.
            EXPECT_NE(
                boxes[0].find(squeeze(
                    subjects + " file is corrupt or incompatible Re-enter data into picklist")),
                std::string::npos)
                << boxes[0];
        }
    }
    // Releasing the lists sets both global pointers back to null.
    releaseKillLists();
    EXPECT_EQ(subjectKillList, nullptr);
    EXPECT_EQ(authorKillList, nullptr);
}

TEST_F(KillTest, AddedEntryGoesLastAndIsSavedAtOnce) {
    writeFile(subjects, kSignature + "Tea\nCoffee\n");
    loadKillLists();
    // Adding Tea again appends a second Tea; the list keeps duplicates.
    EXPECT_TRUE(addKillEntry(*subjectKillList, "Tea")); // duplicates are kept
    EXPECT_TRUE(addKillEntry(*subjectKillList, "Re: Cocoa"));
    // Each add rewrites the file at once: the signature, then one entry per line in list order.
    EXPECT_EQ(readFile(subjects), kSignature + "Tea\nCoffee\nTea\nRe: Cocoa\n");
    EXPECT_TRUE(addKillEntry(*authorKillList, "ann@example.com (Ann)"));
    EXPECT_EQ(readFile(authors), kSignature + "ann@example.com (Ann)\n");
    // The next session finds them.
    loadKillLists();
    EXPECT_EQ(texts(subjectKillList), (Texts{"Tea", "Coffee", "Tea", "Re: Cocoa"}));
    // The entry Re: Cocoa, read back from the file, matches a subject with a lower-case r.
    EXPECT_TRUE(killMatch("re: Cocoa", "x"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KillTest, AFailedSaveIsReportedAndKeepsTheFileAndTheEntry) {
    const std::string old = kSignature + "Tea\nCoffee\n";
    writeFile(subjects, old);
    loadKillLists();
    // Files may not grow beyond the old file's size: the new list cannot be written.
    bool written;
    {
        // While this object is in scope, no file may grow past the old file's size. Writing the
        // longer list therefore fails with "File too large", and the limit ends at the closing
        // brace, before the checks.
        faultinjection::FileSizeLimit limit(old.size());
        written = addKillEntry(*subjectKillList, "A much longer subject to kill");
    }

    EXPECT_FALSE(written);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(squeeze("Unable to write to " + subjects)), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find(squeeze("File too large")), std::string::npos) << boxes[0];
    // The failed write leaves the old bytes on disk untouched, while the list in memory keeps the
    // new entry.
    EXPECT_EQ(readFile(subjects), old);
    EXPECT_EQ(texts(subjectKillList), (Texts{"Tea", "Coffee", "A much longer subject to kill"}));
}

struct KillCommandTest : KillTest {
    std::string path = dir + "/0000001.MSG";
    const std::string text = "From: x\nSubject: y\n\nbody\n";
    // The entry spans the whole message file from offset 0. Its subject is an encoded word, which
    // the dialog must show decoded.
    TIndexEntry entry = makeEntry(0, text.size(), "Re: =?ISO-8859-1?Q?Caf=E9_cr=E8me?=");
    int result = 0;

    KillCommandTest() {
        writeFile(path, text);
        // The From header is a base64 encoded word; its decoded name and address are checked in
        // the From dialog.
        entry.from = "=?UTF-8?B?SGVydsOp?= <h@x.org>";
        loadKillLists();
    }
    // Presses K in the message window, then runs the stages.
    void kill(std::vector<Stage> stages) {
        TMsgWindow window("Newsgroup: test", path, &entry, 1, 1, &result);
        // K is posted first to open the kill dialog. The Esc appended last closes the message
        // window, so execView returns.
        stages.insert(stages.begin(), [](THeadlessDriver& drv) { drv.postText("k"); });
        stages.push_back([](THeadlessDriver& drv) { drv.postKey(kbEsc); });
        d.stages(std::move(stages));
        TProgram::deskTop->execView(&window);
    }
};

TEST_F(KillCommandTest, SubjectOfferedDecodedAndAddedWithEnter) {
    kill({[](THeadlessDriver& drv) {
              EXPECT_NE(screenText(drv).find("Kill Message By:"), std::string::npos);
              drv.postKey(kbEnter); // Subject is the default
          },
          [](THeadlessDriver& drv) {
              const std::string s = screenText(drv);
              EXPECT_NE(s.find("Subject kill list"), std::string::npos);
              EXPECT_NE(s.find("Subject:"), std::string::npos);
              EXPECT_NE(s.find("Re: Caf\xC3\xA9 cr\xC3\xA8me"), std::string::npos) << s;
              drv.postKey(kbEnter);
          }});
    EXPECT_EQ(texts(subjectKillList), Texts{"Re: Caf\xC3\xA9 cr\xC3\xA8me"});
    EXPECT_EQ(readFile(subjects), kSignature + "Re: Caf\xC3\xA9 cr\xC3\xA8me\n");
    // The decoded text that was stored matches both the entry's encoded subject and the encoded
    // text without Re:.
    EXPECT_TRUE(killMatch(entry.subject, ""));
    EXPECT_TRUE(killMatch("=?ISO-8859-1?Q?Caf=E9_cr=E8me?=", ""));
    EXPECT_TRUE(texts(authorKillList).empty());
}

TEST_F(KillCommandTest, FromEditedOrCancelled) {
    // Alt-F picks From in the first dialog in place of the default, Subject.
    kill({[](THeadlessDriver& drv) { drv.postKey(kbAltF); },
          [](THeadlessDriver& drv) {
              const std::string s = screenText(drv);
              EXPECT_NE(s.find("From kill list"), std::string::npos);
              EXPECT_NE(s.find("Herv\xC3\xA9 <h@x.org>"), std::string::npos) << s;
              // Edited down to the name.
              drv.postKey(kbEnd);
              for (int i = 0; i < 10; ++i)
                  drv.postKey(kbBack);
              drv.postKey(kbEnter);
          }});
    EXPECT_EQ(texts(authorKillList), Texts{"Herv\xC3\xA9"});
    EXPECT_EQ(readFile(authors), kSignature + "Herv\xC3\xA9\n");

    // Cancel in either dialog adds nothing.
    kill({[](THeadlessDriver& drv) { drv.postKey(kbAltF); },
          [](THeadlessDriver& drv) { drv.postKey(kbEsc); }});
    // Esc on the first dialog adds nothing, so the author list keeps its one entry and the subject
    // list stays empty.
    kill({[](THeadlessDriver& drv) { drv.postKey(kbEsc); }});
    EXPECT_EQ(texts(authorKillList).size(), 1u);
    EXPECT_TRUE(texts(subjectKillList).empty());
}

} // namespace
