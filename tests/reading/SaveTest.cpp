// Saving a message: to a folder through the Save dialog, as text to a file, and to the printer
// (lpr), with the marked block or the whole message; a failing write leaves the file as it was.
#include "reading/SaveMessage.h"

#include "tests/reading/ReadingFixture.h"

#include "reading/FolderList.h"
#include "reading/MsgViewer.h"
#include "reading/MsgWindow.h"
#include "reading/SaveOrPrint.h"
#include "store/MsgLines.h"
#include "store/SetupRecord.h"
#include "sys/TimeOfDay.h"
#include "tests/support/FaultInjection.h"
#include "ui/Keys.h"

#include <cstdlib>
#include <iterator>
#include <sys/stat.h>

using namespace readingtest;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A clock that runs a second on at every reading, so that status windows close at once.
TimeOfDay fastClock() {
    // The counter is static, so it keeps counting across every call in the test program; for
    // example, the 3725th reading gives 1:02:05.
    static int seconds = 0;
    ++seconds;
    TimeOfDay t;
    t.hour = static_cast<uint8_t>(seconds / 3600 % 24);
    t.minute = static_cast<uint8_t>(seconds / 60 % 60);
    t.second = static_cast<uint8_t>(seconds % 60);
    return t;
}

// Joins every screen row, each ending in a newline, so a search can find text anywhere on the
// screen.
std::string screenText(THeadlessDriver& d) {
    std::string all;
    for (int y = 0; y < d.size().y; ++y)
        all += d.rowText(y) + "\n";
    return all;
}

bool screenHas(THeadlessDriver& d, const std::string& text) {
    return screenText(d).find(text) != std::string::npos;
}

struct SaveTest : ScreenTest {
    std::string msgPath = dir + "/msgs";
    std::string folders = dir + "/folders";
    // Another message comes first, so that offsets count.
    const std::string before = "Subject: before\n\nnot this\n";
    const std::string text =
        "From: Ann <ann@example.com>\nSubject: Plans\n\nline 3\nline 4\nline 5\n";
    // The offset skips 'before' and the length stops short of the trailing "after" line, so only
    // 'text' is read as the message.
    TIndexEntry entry = makeEntry(static_cast<int64_t>(before.size()), text.size(), "Plans");
    int result = 0;
    // PATH is saved here so the destructor can put it back after stubLpr or an empty-directory
    // PATH changes it.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";

    // The message file holds 'before', then 'text', then one more line; lastFolderName is cleared
    // so no folder name is remembered from another test.
    SaveTest() {
        writeFile(msgPath, before + text + "after\n");
        std::filesystem::create_directory(folders);
        std::snprintf(setup.paths.foldersDir, sizeof setup.paths.foldersDir, "%s", folders.c_str());
        lastFolderName[0] = '\0';
        currentTimeOfDay = fastClock;
    }
    // Puts back the real clock, the driver hook and PATH, which the tests change.
    ~SaveTest() override {
        currentTimeOfDay = systemTimeOfDay;
        d.onEmpty = nullptr;
        setenv("PATH", oldPath.c_str(), 1);
    }
    std::unique_ptr<TMsgWindow> window(const std::string& title = "Newsgroup: comp.misc") {
        return std::make_unique<TMsgWindow>(title, msgPath, &entry, 1, 1, &result);
    }
    // Puts a stand-in lpr first on PATH: it runs 'script' with its input.
    void stubLpr(const std::string& script) {
        std::string bin = dir + "/bin";
        std::filesystem::create_directory(bin);
        writeFile(bin + "/lpr", "#!/bin/sh\n" + script + "\n");
        chmod((bin + "/lpr").c_str(), 0755);
        // Putting the stub's directory first means the shell finds this lpr before any other.
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    // Saves through the file dialog to 'target'.
    int saveTo(TMsgViewer& viewer, const std::string& target) {
        // The stage runs inside saveOrPrint: it types the path into the file dialog and confirms
        // it.
        d.stages({[target](THeadlessDriver& drv) {
            drv.postText(target);
            drv.postKey(kbEnter);
        }});
        // The last argument chooses saving (false) or printing (true).
        return saveOrPrint(viewer, msgPath, entry.offset, entry.lengthValue(), false);
    }
};

TEST_F(SaveTest, TheMarkedLinesOrTheWholeMessageAreWritten) {
    const struct {
        const char* what;
        int top, bottom;
        std::string written;
    } cases[] = {
        {"no mark: the whole message, header included", 0, 0, text},
        {"one mark: that line", 0, 4, "line 4\n"},
        {"two marks: the block", 1, 3, "Subject: Plans\n\nline 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window();
        w->viewer->markTop = c.top;
        w->viewer->markBottom = c.bottom;
        const std::string target = dir + "/out.txt";
        // An existing file is extended, after its final Ctrl-Z is dropped.
        writeFile(target, "kept\n\x1a");
        EXPECT_EQ(saveTo(*w->viewer, target), 1);
        EXPECT_EQ(readAll(target), "kept\n" + c.written);
        // A successful save clears both marks.
        EXPECT_EQ(w->viewer->markTop, 0);
        EXPECT_EQ(w->viewer->markBottom, 0);
    }
}

// Decoded, "=E9" becomes UTF-8 é, "=20" a space, and the soft break joins "soft" and " break" into
// one line; as stored, the same two marked lines are the raw quoted-printable text.
TEST_F(SaveTest, AMimeMessageIsSavedAsTheLinesTheViewShows) {
    const std::string mime = "From: Ann <ann@example.com>\nSubject: Plans\nMIME-Version: 1.0\n"
                             "Content-Type: text/plain; charset=iso-8859-1\n"
                             "Content-Transfer-Encoding: quoted-printable\n\n"
                             "Caf=E9 at=20\nnoon, soft=\n break\n";
    writeFile(msgPath, before + mime);
    entry = makeEntry(static_cast<int64_t>(before.size()), mime.size(), "Plans");
    const struct {
        bool decoded;
        std::string written;
    } cases[] = {
        {true, "Caf\xC3\xA9 at \nnoon, soft break\n"},
        {false, "Caf=E9 at=20\nnoon, soft=\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decoded ? "decoded" : "as stored");
        TMsgViewer::showDecoded = c.decoded;
        auto w = window();
        // Marking the first two body lines selects different text in each view.
        w->viewer->markTop = w->viewer->lines->bodyStart;
        w->viewer->markBottom = w->viewer->lines->bodyStart + 1;
        const std::string target = dir + "/mime.txt";
        std::filesystem::remove(target);
        EXPECT_EQ(saveTo(*w->viewer, target), 1);
        EXPECT_EQ(readAll(target), c.written);
    }
    // showDecoded is static and shared by every test, so it is put back to true.
    TMsgViewer::showDecoded = true;
}

TEST_F(SaveTest, AWholeMessageIsCutAfterLine30000) {
    std::string lines;
    for (int i = 0; i < 30005; ++i)
        lines += std::to_string(i) + "\n";
    writeFile(msgPath, lines);
    entry = makeEntry(0, lines.size());
    auto w = window();
    const std::string target = dir + "/long.txt";
    EXPECT_EQ(saveTo(*w->viewer, target), 1);
    const std::string out = readAll(target);
    EXPECT_EQ(out, lines.substr(0, lines.find("30001\n")));
}

// Unlike a failed write, a cancel leaves the marks as they were.
TEST_F(SaveTest, CancelInTheFileDialogWritesNothingAndKeepsTheMarks) {
    auto w = window();
    w->viewer->markBottom = 3;
    d.stages({[](THeadlessDriver& drv) { drv.postKey(kbEsc); }});
    EXPECT_FALSE(saveOrPrint(*w->viewer, msgPath, entry.offset, entry.lengthValue(), false));
    EXPECT_EQ(w->viewer->markBottom, 3);
}

TEST_F(SaveTest, PrintingPipesTheLinesToLpr) {
    const std::string printed = dir + "/printed";
    // The stub copies whatever it is sent into 'printed'.
    stubLpr("cat > '" + printed + "'");
    auto w = window();
    w->viewer->markTop = 3;
    w->viewer->markBottom = 4;
    EXPECT_TRUE(saveOrPrint(*w->viewer, msgPath, entry.offset, entry.lengthValue(), true));
    EXPECT_EQ(readAll(printed), "line 3\nline 4\n");
}

// The stub takes the whole input, writes an error to stderr and exits with 1; the box must show
// both the save failure and lpr's own text.
TEST_F(SaveTest, APrinterThatRefusesTheJobIsReported) {
    stubLpr("cat > /dev/null; echo 'lpr: The printer or class does not exist.' >&2; exit 1");
    auto w = window();
    std::string shown;
    d.stages({[&](THeadlessDriver& drv) {
        shown = screenText(drv);
        drv.postKey(kbEnter);
    }});
    EXPECT_FALSE(saveOrPrint(*w->viewer, msgPath, entry.offset, entry.lengthValue(), true));
    EXPECT_NE(shown.find("Unable to save to PRN"), std::string::npos) << shown;
    EXPECT_NE(shown.find("printer or class"), std::string::npos) << shown;
}

// PATH holds only an empty directory, so no lpr can be found.
TEST_F(SaveTest, PrintingWithoutLprSaysSoAndNothingElse) {
    const std::string empty = dir + "/nothing";
    std::filesystem::create_directory(empty);
    setenv("PATH", empty.c_str(), 1);
    auto w = window();
    std::vector<std::string> boxes;
    // Enter retries and brings the same box again; Esc gives up, so the third stage must never
    // run.
    d.stages({[&](THeadlessDriver& drv) {
                  boxes.push_back(boxText(drv));
                  drv.postKey(kbEnter); // OK: try again
              },
              [&](THeadlessDriver& drv) {
                  boxes.push_back(boxText(drv));
                  drv.postKey(kbEsc); // give up
              },
              [&](THeadlessDriver& drv) {
                  boxes.push_back(boxText(drv));
                  drv.postKey(kbEsc);
              }});
    EXPECT_FALSE(saveOrPrint(*w->viewer, msgPath, entry.offset, entry.lengthValue(), true));
    ASSERT_EQ(boxes.size(), 2u) << "no box after the user gave up";
    // Each box bar is three bytes in UTF-8, so three bytes are erased at each place it is found.
    for (std::string& box : boxes) {
        // The box stands over the message window: its frame's bars are among the text.
        for (size_t at; (at = box.find("\u2551")) != std::string::npos;)
            box.erase(at, 3);
        EXPECT_NE(box.find(squeeze("lpr, the print spooler, was not found")), std::string::npos)
            << box;
        EXPECT_EQ(box.find(squeeze("Unable to save")), std::string::npos) << box;
    }
}

TEST_F(SaveTest, AnAppendThatFailsHalfWayLeavesTheFileAsItWas) {
    const std::string kept(100, 'k');
    // A folder file whose lengths must stay true, and a text file.
    const std::string folderFile = folders + "/0000000.MSG";
    writeFile(folderFile, kept);
    auto w = window();
    {
        // The limit leaves room for only 20 more bytes, fewer than the 4-byte length and 65-byte
        // message, so the append fails part way.
        faultinjection::FileSizeLimit limit(kept.size() + 20);
        EXPECT_FALSE(appendToFolder(*w->viewer, folderFile));
    }
    EXPECT_EQ(readAll(folderFile), kept);

    const std::string target = dir + "/out.txt";
    writeFile(target, kept);
    std::string shown;
    // The first stage picks the file in the dialog, the second reads the error box.
    d.stages({[&](THeadlessDriver& drv) {
                  drv.postText(target);
                  drv.postKey(kbEnter);
              },
              [&](THeadlessDriver& drv) {
                  shown = screenText(drv);
                  drv.postKey(kbEnter);
              }});
    // A mark is set so the check below shows that it gets cleared.
    w->viewer->markBottom = 4;
    {
        faultinjection::FileSizeLimit limit(kept.size() + 3);
        EXPECT_FALSE(saveOrPrint(*w->viewer, msgPath, entry.offset, entry.lengthValue(), false));
    }
    // The message file was opened: the marks are cleared, failure or not.
    EXPECT_EQ(w->viewer->markBottom, 0);
    EXPECT_NE(shown.find("Unable to save to"), std::string::npos) << shown;
    EXPECT_NE(shown.find("File too large"), std::string::npos) << shown;
    EXPECT_EQ(readAll(target), kept);
}

TEST_F(SaveTest, SaveToAFolderShowsSavedAndNamesTheFolderNextTime) {
    auto w = window();
    // 's' in the message window opens the folder dialog; the typed name is confirmed, and the
    // window closes with Esc once "SAVED" is shown.
    d.stages({[](THeadlessDriver& drv) { drv.postKey(keyCodeOfChar('s')); },
              [](THeadlessDriver& drv) {
                  drv.postText("Plans kept");
                  drv.postKey(kbEnter);
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_TRUE(screenHas(drv, "SAVED"));
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());
    EXPECT_TRUE(entry.flags & msgSaved);
    // The AREAS line holds the folder's file number and its name, separated by tabs.
    EXPECT_EQ(readAll(folders + "/AREAS"), "0000000\tPlans kept\tBn\n");
    // The folder file holds a 4-byte length, high byte first, then the text; 'text' is 65 bytes,
    // so the length fits in the last byte.
    EXPECT_EQ(readAll(folders + "/0000000.MSG"),
              std::string("\0\0\0", 3) + static_cast<char>(text.size()) + text);

    // The name used last is offered, unless a folder has the area's name.
    TFolderList list(folders);
    // The name used last is offered while no folder has the area's name; once "comp.misc" exists,
    // it is offered for both window titles.
    EXPECT_EQ(offeredFolderName("Newsgroup: comp.misc", list), "Plans kept");
    list.insertText("comp.misc");
    EXPECT_EQ(offeredFolderName("Newsgroup: comp.misc", list), "comp.misc");
    EXPECT_EQ(offeredFolderName("Matches in: comp.misc", list), "comp.misc");
}

} // namespace
