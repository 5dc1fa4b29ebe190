/*
 * Tests the file dialog against a real scratch directory, drawn on a headless 80x25 screen. The
 * fixture creates the files, changes into the directory and clears history. Each test builds a
 * dialog, queues keys, text or clicks on the driver, and usually runs the dialog modally. The
 * callbacks given to d.stages each check the state left by the input posted before them, then post
 * the next input. Results are read back through getFileName, getData, the current directory, the
 * history list and the driver's cell text.
 */
#include "ui/FileDialog.h"

#include "ui/FileInfoPane.h"
#include "ui/FileInputLine.h"
#include "ui/FileList.h"
#include "ui/History.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Stage = THeadlessDriver::Stage;

// History id shared by every dialog here; the fixture clears all history on entry and exit, so
// historyCount and historyStr only see what the current test recorded.
constexpr uint8_t kHist = 9;

std::string cwd() {
    // Returns an empty string when getcwd fails, for instance when the path is longer than
    // PATH_MAX.
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
}

void writeFile(const std::string& path, size_t bytes = 0) {
    // The temporary stream closes at the end of the statement, so the file exists with exactly
    // 'bytes' bytes before the next line runs; an existing file is truncated and refilled.
    std::ofstream(path) << std::string(bytes, 'x');
}

// A scratch directory with a.ZIP, b.zip, c.txt, a hidden .h.zip, sub/ (x.zip, y.txt), Zdir/ and
// a hidden .git/; the test runs inside it.
struct FileDialogTest : ::testing::Test {
    // Declared first so the headless driver is installed before 'app' is constructed, since
    // members initialise in declaration order.
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    // Captured before the constructor body changes into the scratch directory, so the destructor
    // can return there.
    std::string saved = cwd();
    std::string root;

    FileDialogTest() {
        char tmpl[] = "/tmp/fdtestXXXXXX";
        // mkdtemp fills in the XXXXXX in place; canonical resolves any symlink in the temporary
        // path, so 'root' compares equal to what getcwd and the dialog report.
        root = fs::canonical(mkdtemp(tmpl)).string();
        for (const char* f : {"a.ZIP", "b.zip", "c.txt", ".h.zip", "sub/x.zip", "sub/y.txt"}) {
            // Creates sub/ before its files are written; for top-level names the parent is root,
            // which already exists.
            fs::create_directories(fs::path(root + "/" + f).parent_path());
            writeFile(root + "/" + f);
        }
        fs::create_directory(root + "/Zdir");
        fs::create_directory(root + "/.git");
        // Dialogs start from the current directory, so every relative name in the tests resolves
        // against root.
        EXPECT_EQ(chdir(root.c_str()), 0);
        clearHistory();
    }
    ~FileDialogTest() override {
        // Leaves the scratch directory before removing it, so the process is never left in a
        // deleted directory.
        EXPECT_EQ(chdir(saved.c_str()), 0);
        fs::remove_all(root);
        clearHistory();
    }

    // Entries in the list's own order, with a trailing slash marking directories, so one vector
    // shows both order and kind.
    static Strings names(const TFileDialog& dlg) {
        Strings out;
        for (const auto& e : dlg.fileList->list())
            out.push_back(e.directory ? e.name + "/" : e.name);
        return out;
    }
    std::string screenText() const {
        std::string s;
        for (int y = 0; y < 25; ++y)
            s += d.rowText(y) + "\n";
        return s;
    }
    void type(const std::string& text) { d.postText(text); }
};

TEST(FileListWildcard, MatchesLikeDosIgnoringCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.zip", "PACKET.ZIP", true},
        {"*.ZIP", "packet.zip", true},
        {"*.zip", "packet.zip.bak", false},
        {"*.zip", "zip", false},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*", ".profile", true},
        {"a?c.txt", "ABC.TXT", true},
        {"a?c.txt", "ac.txt", false},
        {"?.txt", "\xC3\xBC.txt", true}, // one UTF-8 character
        {"rep*.msg", "REPLY1.MSG", true},
        {"rep*.msg", "R0.MSG", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Expected order: matching files first, compared without case (' ' sorts before '.', so "B
// Space.zip" precedes "b.zip", and the UTF-8 name after both), then directories whatever the
// wildcard, with "../" last; hidden .h.zip and .git never appear.
TEST_F(FileDialogTest, ListsMatchingFilesThenDirectoriesAndShowsTheFocusedEntry) {
    writeFile(root + "/B Space.zip");
    writeFile(root + "/\xC3\xBC.zip");
    // Rewrites a.ZIP with 1234 bytes so the pane has a size to show.
    writeFile(root + "/a.ZIP", 1234);
    // tm_year counts from 1900 and tm_mon from zero; tm_isdst = -1 lets mktime choose daylight
    // saving, so the local hour stays 15:07 and the pane shows 3:07pm.
    struct tm when {};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 15;
    when.tm_min = 7;
    when.tm_isdst = -1;
    // The first entry is the access time and the second the modification time; both are set alike
    // with zero microseconds.
    struct timeval times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    ASSERT_EQ(utimes((root + "/a.ZIP").c_str(), times), 0);

    // The list is already read here, before the dialog is inserted or drawn.
    auto* dlg = new TFileDialog("*.zip", "Open a packet", "~N~ame", fdOpenButton, kHist);
    EXPECT_EQ(names(*dlg),
              (Strings{"a.ZIP", "B Space.zip", "b.zip", "\xC3\xBC.zip", "sub/", "Zdir/", "../"}));
    EXPECT_EQ(dlg->directory, root + "/");

    // Inserted without a modal run, only so it is drawn; it must be removed again before delete.
    app.insert(dlg); // centred: columns 15..63, rows 3..21
    // Drawing reaches the driver's cells only after the flush, so every screen read below depends
    // on it.
    TScreen::flush();
    std::string screen = screenText();
    EXPECT_NE(screen.find(" Open a packet "), std::string::npos);
    EXPECT_NE(screen.find("*.zip"), std::string::npos) << screen; // the name line
    // The list's first column (eight rows from row 9).
    EXPECT_EQ(d.text(19, 9, 6), "a.ZIP ");
    EXPECT_EQ(d.text(19, 13, 5), "sub/ ");
    EXPECT_EQ(d.text(19, 15, 4), "../ ");
    // The pane: directory and wildcard, then the focused entry's name, size and time.
    EXPECT_NE(d.rowText(19).find(root + "/*.zip"), std::string::npos) << d.rowText(19);
    EXPECT_NE(d.rowText(20).find("a.ZIP"), std::string::npos) << d.rowText(20);
    EXPECT_NE(d.rowText(20).find("1234  Mar  5, 2024   3:07pm"), std::string::npos)
        << d.rowText(20);
    app.remove(dlg);
    delete dlg;
}

TEST_F(FileDialogTest, EnterOnDirectoriesBrowsesAndTheChosenFileIsReturned) {
    auto* dlg = new TFileDialog("*.zip", "Open", "~N~ame", fdOpenButton, kHist);
    d.postKey(kbTab);
    // Tab moves the focus into the list; typing "su" then selects sub/ by its first letters.
    type("su"); // the list finds entries by their first letters
    d.postKey(kbEnter);
    d.stages({
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(names(*dlg), (Strings{"x.zip", "../"}));
            EXPECT_EQ(cwd(), root + "/sub");
            // Jumps to the last entry, which is always "../".
            drv.postKey(kbCtrlPgDn); // to ".."
            drv.postKey(kbEnter);
        },
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(cwd(), root);
            EXPECT_EQ(names(*dlg).front(), "a.ZIP");
            // The focus is still in the list after returning, so "su" searches again; the first
            // Enter opens sub and the second opens x.zip, focused as the first entry there.
            drv.postText("su");
            drv.postKey(kbEnter);
            drv.postKey(kbEnter); // on x.zip
        },
    });
    EXPECT_EQ(app.execView(dlg), cmFileOpen);
    std::string path;
    dlg->getFileName(path);
    EXPECT_EQ(path, root + "/sub/x.zip");
    // Unlike a cancel, a completed open keeps the process in the directory the file was chosen
    // from.
    EXPECT_EQ(cwd(), root + "/sub");
    // History keeps the text of the name line, not the resolved path.
    EXPECT_EQ(historyStr(kHist, 0), "x.zip");
    delete dlg;
}

// Each name is resolved against the dialog's directory: ".", ".." and doubled slashes are folded
// away, absolute paths are kept, and a missing name without an extension gains the wildcard's
// ".zip".
TEST_F(FileDialogTest, TypedNamesResolveFromTheDialogsDirectory) {
    writeFile(root + "/README");
    TFileDialog dlg("*.zip", "Open", "~N~ame", fdOKButton, kHist);
    const std::pair<const char*, std::string> cases[] = {
        {"sub/x.zip", root + "/sub/x.zip"},
        {"./sub/../b.zip", root + "/b.zip"},
        {"sub//x.zip", root + "/sub/x.zip"},
        {"/etc/../etc/hosts", "/etc/hosts"},
        {"new", root + "/new.zip"},   // the wildcard's extension for a new name
        {"README", root + "/README"}, // an existing name stays as it is
        {"notes.txt", root + "/notes.txt"},
        {"name with spaces.zip", root + "/name with spaces.zip"},
    };
    for (const auto& [typed, expected] : cases) {
        // Sets the name line's data directly, without events; getFileName works the path out from
        // it on each call.
        dlg.fileName->data = typed;
        std::string path;
        dlg.getFileName(path);
        EXPECT_EQ(path, expected) << typed;
    }
    dlg.fileName->data = "sub/x.zip";
    char small[8];
    dlg.getFileName(small, sizeof small);
    // An 8-byte buffer keeps 7 characters plus the terminating NUL, so the path is cut rather than
    // overflowing.
    EXPECT_EQ(std::string(small), (root + "/sub/x.zip").substr(0, 7));
}

TEST_F(FileDialogTest, TypedPathAndWildcardsWorkFromTheNameLine) {
    auto* dlg = new TFileDialog("*.zip", "Open", "~N~ame", fdOpenButton, kHist);
    // A wildcard typed in the name line reloads the list and leaves the dialog open; the stored
    // wildCard keeps the typed case, while matching still ignores case.
    type("*.TXT");
    d.postKey(kbEnter);
    d.stages({
        [&](THeadlessDriver& drv) {
            // Still open, the list read again with the new wildcard.
            EXPECT_EQ(names(*dlg), (Strings{"c.txt", "sub/", "Zdir/", "../"}));
            EXPECT_EQ(dlg->wildCard, "*.TXT");
            drv.postKey(kbShiftTab);
            // A directory part plus a wildcard changes directory and filter in one entry.
            drv.postText("sub/*.txt");
            drv.postKey(kbEnter);
        },
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(names(*dlg), (Strings{"y.txt", "../"}));
            EXPECT_EQ(cwd(), root + "/sub");
            drv.postKey(kbShiftTab);
            // Resolved from sub, where the previous step left the dialog.
            drv.postText("../sub/x.zip");
            drv.postKey(kbEnter);
        },
    });
    EXPECT_EQ(app.execView(dlg), cmFileOpen);
    std::string path;
    dlg->getFileName(path);
    EXPECT_EQ(path, root + "/sub/x.zip");
    // History again holds the text exactly as typed, ".." included.
    EXPECT_EQ(historyStr(kHist, 0), "../sub/x.zip");
    delete dlg;
}

TEST_F(FileDialogTest, CancelLeavesDirectoryNameAndHistoryAsTheyWere) {
    auto* dlg = new TFileDialog("*.zip", "Open", "~N~ame", fdOpenButton, kHist);
    // A record of fileNameLimit bytes, the size setData and getData work with.
    char rec[fileNameLimit] = "b.zip";
    dlg->setData(rec);
    d.postKey(kbTab);
    type("sub");
    d.postKey(kbEnter); // browse into sub
    d.stages({[&](THeadlessDriver& drv) {
        EXPECT_EQ(cwd(), root + "/sub");
        drv.postKey(kbShiftTab);
        drv.postText("typed.zip");
        // Leaving the name line first checks that even a focus change records no history once the
        // dialog is cancelled.
        drv.postKey(kbTab); // the name line loses the focus
        drv.postKey(kbEsc);
    }});
    EXPECT_EQ(app.execView(dlg), cmCancel);
    // Cancelling returns the process to the directory the dialog began in, even after browsing
    // into sub.
    EXPECT_EQ(cwd(), root);
    EXPECT_EQ(historyCount(kHist), 0);
    // The record still holds its first value, so cancelling wrote nothing back.
    EXPECT_STREQ(rec, "b.zip");
    delete dlg;
}

// Each case runs its own dialog; the cases that show an error close the message with Enter and
// then leave the dialog with Esc, so they end with cmCancel.
TEST_F(FileDialogTest, OpenNeedsAnExistingFileSaveTakesANewName) {
    struct Case {
        const char* name;
        uint16_t options;
        const char* typed;
        const char* message; // the error shown first, or null
        uint16_t result;
        std::string path;
    };
    const Case cases[] = {
        {"open refuses a missing file", fdOpenButton, "missing.zip", "Invalid file name.", cmCancel,
         ""},
        {"open takes an existing one", fdOpenButton, "b.zip", nullptr, cmFileOpen, root + "/b.zip"},
        {"save takes a new name", fdOKButton, "new.zip", nullptr, cmOK, root + "/new.zip"},
        {"save needs its directory", fdOKButton, "nodir/new.zip", "Invalid drive or directory.",
         cmCancel, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share kHist, so history is cleared per case for historyStr(kHist, 0) to see
        // only this one.
        clearHistory();
        auto* dlg = new TFileDialog("*.zip", "File", "~N~ame", c.options, kHist);
        type(c.typed);
        d.postKey(kbEnter);
        std::string shown;
        if (c.message) {
            // The first stage captures the screen while the message is up; the second checks the
            // dialog is back with the typed text intact.
            d.stages({[&](THeadlessDriver& drv) {
                          shown = screenText();
                          drv.postKey(kbEnter); // closes the message
                      },
                      [&](THeadlessDriver& drv) {
                          // Back in the dialog, which stays open.
                          EXPECT_EQ(dlg->fileName->data, c.typed);
                          drv.postKey(kbEsc);
                      }});
        }
        EXPECT_EQ(app.execView(dlg), c.result);
        if (c.message) {
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
            // A refused name is never added to history.
            EXPECT_EQ(historyCount(kHist), 0);
        } else {
            std::string path;
            dlg->getFileName(path);
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(historyStr(kHist, 0), c.typed);
            char rec[fileNameLimit];
            dlg->getData(rec);
            // getData fills the record with the same resolved full path as getFileName.
            EXPECT_EQ(std::string(rec), c.path);
        }
        delete dlg;
    }
}

TEST_F(FileDialogTest, MouseFocusesAndOpensEntriesAndTheWheelMoves) {
    auto* dlg = new TFileDialog("*.zip", "Open", "~N~ame", fdOpenButton, kHist);
    // Centred: the list's cells start at (18, 9); two columns of 16 cells, eight rows.
    auto cell = [](int item) { return TPoint{18 + 1 + (item / 8) * 16, 9 + item % 8}; };
    // A single click focuses b.zip and copies its name into the name line and the pane.
    d.postClick(cell(1)); // b.zip: the name line follows the list
    d.stages({
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(dlg->fileName->data, "b.zip");
            EXPECT_NE(drv.rowText(20).find("b.zip"), std::string::npos); // the pane too
            drv.postWheel(cell(1), mwDown);
        },
        [&](THeadlessDriver& drv) {
            // Five entries: the wheel stops at the last one.
            EXPECT_EQ(dlg->fileList->focused, std::min(1 + TScrollBar::wheelSteps, 4));
            drv.postClick(cell(2)); // sub/: first click focuses, the second one opens
            // The second argument marks the click as a double click, which opens the focused
            // entry.
            drv.postClick(cell(2), true);
        },
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(cwd(), root + "/sub");
            drv.postClick(cell(0));
            drv.postClick(cell(0), true); // x.zip
        },
    });
    EXPECT_EQ(app.execView(dlg), cmFileOpen);
    std::string path;
    dlg->getFileName(path);
    EXPECT_EQ(path, root + "/sub/x.zip");
    delete dlg;
}

TEST_F(FileDialogTest, OddEntriesNeverBreakTheListOrThePane) {
    // 250 letters plus ".zip" make a 254-byte name.
    std::string longName(250, 'n');
    longName += ".zip";
    writeFile(root + "/" + longName);
    // The link's target never exists; the link is still listed, under its own name.
    fs::create_symlink(root + "/gone", root + "/broken.zip");
    writeFile(root + "/caf\xC3\xA9 menu.zip");
    writeFile(root + "/bad\xFF.zip"); // not UTF-8

    auto* dlg = new TFileDialog("*.zip", "Open", "~N~ame", fdOpenButton, kHist);
    Strings list = names(*dlg);
    for (const std::string& n : {std::string("broken.zip"), longName,
                                 std::string("caf\xC3\xA9 menu.zip"), std::string("bad\xFF.zip")})
        EXPECT_NE(std::find(list.begin(), list.end(), n), list.end()) << n;

    // Every entry drawn with the focus on it; the broken link is refused as a missing file.
    d.postKey(kbTab);
    // Built as a vector and then moved in, since the number of stages depends on how many entries
    // were read.
    std::vector<Stage> steps;
    // Writing i + 1 < size avoids underflow on an empty list and posts size - 1 Down keys, one per
    // stage, so every entry is drawn focused in turn.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        steps.push_back([](THeadlessDriver& drv) { drv.postKey(kbDown); });
    steps.push_back([&](THeadlessDriver& drv) {
        EXPECT_EQ(dlg->fileList->focused, static_cast<int>(list.size()) - 1);
        drv.postKey(kbShiftTab);
        drv.postText("broken.zip");
        drv.postKey(kbEnter);
    });
    steps.push_back([&](THeadlessDriver& drv) {
        std::string screen = screenText();
        EXPECT_NE(screen.find("Invalid file name."), std::string::npos) << screen;
        drv.postKey(kbEnter);
        drv.postKey(kbEsc);
    });
    d.stages(std::move(steps));
    // The message is closed with Enter and the dialog with Esc, so the run ends cancelled.
    EXPECT_EQ(app.execView(dlg), cmCancel);

    // A directory that cannot be read still offers the way up.
    dlg->fileList->readDirectory(root + "/no such dir", "*");
    EXPECT_EQ(names(*dlg), (Strings{"../"}));
    delete dlg;
}

} // namespace
