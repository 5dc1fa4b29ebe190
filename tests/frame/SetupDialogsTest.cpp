/*
 * Tests the directories, message options and colour setup dialogs on the SetupStoreTest fixture,
 * whose record rec, store, palette and setup file path they use. run packs a record block, loads
 * it into a dialog, runs the dialog modally with answers posted from the driver's onEmpty
 * callback, and returns the block that getData writes back. The tests check the dialogs' screen
 * text, the byte layout of the returned blocks, and that the edit functions write the setup file
 * only for an accepted change, with bytes equal to setupFileBytes.
 */
#include "frame/SetupDialogs.h"

#include "frame/ReaderPalette.h"
#include "tests/app/AppFixture.h"

#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/Keys.h"
#include "ui/Palette.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using apptest::field;
using apptest::readFile;

// Fills the record with known texts, so the dialogs show them and the blocks they return can be
// compared field by field.
struct SetupDialogsTest : apptest::SetupStoreTest {
    TDeskTop* desk = TProgram::deskTop;

    SetupDialogsTest() {
        std::strcpy(rec.paths.downloadDir, "down");
        std::strcpy(rec.paths.uploadDir, "up");
        std::strcpy(rec.options.newsQuoteFormat, "In %M, %F wrote:");
        std::strcpy(rec.options.mailQuoteFormat, "On %D in %G you wrote:");
        std::strcpy(rec.options.quoteChars, ":_");
        rec.options.threadingStyle = 2;
    }

    // Runs a dialog on the desktop over a data record of its own size.
    std::string run(TDialog* dlg, std::string record) {
        // Checked first so the block is exactly the size the dialog's data transfer covers.
        EXPECT_EQ(dlg->dataSize(), record.size());
        dlg->setData(record.data());
        // Runs modally until a button ends it; the dialog is not deleted here, so callers delete
        // it.
        EXPECT_EQ(desk->execView(dlg), cmOK);
        TScreen::flush();
        // Writes back over the copy, which is returned to the caller.
        dlg->getData(record.data());
        return record;
    }
    static std::string pathsBlock(const SetupPaths& p) {
        // Starts zeroed, so bytes the packer leaves untouched compare as zero.
        std::string b(setupPathsSize, '\0');
        packPaths(p, b.data());
        return b;
    }
    static std::string optionsBlock(const MessageOptions& o) {
        std::string b(messageOptionsSize, '\0');
        packOptions(o, b.data());
        return b;
    }
};

TEST_F(SetupDialogsTest, DirectoriesMoveTheirTextsInFieldsOf80Bytes) {
    TDialog* dlg = makeDirectoriesDialog("/home/ann/.config/kelvara/KELVARA.CFG");
    // Centred on the 80x23 desktop below the top line; labels start with a blank.
    d.onEmpty = [this](THeadlessDriver& drv) {
        EXPECT_NE(drv.rowText(5).find(" Directories & Utilities "), std::string::npos);
        EXPECT_EQ(drv.text(14, 6, 49), "Setup file: /home/ann/.config/kelvara/KELVARA.CFG");
        EXPECT_EQ(drv.text(14, 7, 12), "Directories:");
        EXPECT_EQ(drv.text(14, 13, 10), "Utilities:");
        EXPECT_EQ(drv.text(14, 14, 6), "Editor");
        drv.onEmpty = nullptr;
        // Typing replaces the selected "down" with "dl".
        drv.postText("dl"); // the first line has the focus, its text all selected
        drv.postKey(kbTab); // the upload line
        drv.postKey(kbTab); // the work line
        drv.postText("work/in");
        // A click on a label moves the focus to the line it names.
        drv.postClick({13, 11}); // the Folders label focuses its line
        drv.postText("fo");
        drv.postKey(kbEnter);
    };
    std::string out = run(dlg, pathsBlock(rec.paths));
    delete dlg;
    EXPECT_EQ(out.substr(0, 80), field("dl", 80));
    EXPECT_EQ(out.substr(80, 80), field("up", 80));
    EXPECT_EQ(out.substr(160, 80), field("work/in", 80));
    EXPECT_EQ(out.substr(240, 80), field("fo", 80));
    // Five 80-byte fields at 0, 80, 160, 240 and 320. The untouched upload field keeps "up", and
    // the last was never set.
    EXPECT_EQ(out.substr(320, 80), field("", 80));
}

TEST_F(SetupDialogsTest, MessageOptionsMoveTextsThenThreeRadioWords) {
    // A path longer than the line keeps its end.
    TDialog* dlg = makeMessageOptionsDialog("/home/ann/.config/kelvara/KELVARA.CFG");
    d.onEmpty = [this](THeadlessDriver& drv) {
        EXPECT_NE(drv.rowText(1).find(" Message Options "), std::string::npos);
        EXPECT_EQ(drv.text(18, 2, 43), "Setup file: .../.config/kelvara/KELVARA.CFG");
        EXPECT_EQ(drv.text(24, 20, 21), "Indicate thread depth");
        EXPECT_EQ(drv.text(19, 16, 23), "Message Threading Style");
        drv.onEmpty = nullptr;
        // Of the 41 characters typed, the first 40 are kept and byte 41 is the terminator.
        drv.postText(std::string(41, 'x')); // 40 fit in the news quote format
        drv.postKey(kbTab);
        drv.postKey(kbTab);
        drv.postText("a_c"); // two quoting characters at most
        drv.postKey(kbTab);
        drv.postKey(kbDown); // Initials
        drv.postKey(kbTab);
        drv.postKey(kbDown); // Esc to index
        drv.postKey(kbTab);
        drv.postKey(kbDown); // from Don't display Re: to Indicate thread depth
        drv.postKey(kbEnter);
    };
    std::string out = run(dlg, optionsBlock(rec.options));
    delete dlg;
    EXPECT_EQ(out.substr(0, 41), std::string(40, 'x') + '\0');
    EXPECT_EQ(out.substr(41, 41), field("On %D in %G you wrote:", 41));
    EXPECT_EQ(out.substr(82, 3), field("a_", 3));
    // Three two-byte words at 85, low byte first, as "\3\0" for style 3 shows: the two radios
    // moved from 0 to 1, and the threading style moved from 2 to 3.
    EXPECT_EQ(out.substr(85, 6), std::string("\1\0\1\0\3\0", 6));

    MessageOptions back{};
    // Unpacking the returned block gives back the typed text and the new style.
    unpackOptions(out.data(), back);
    EXPECT_EQ(std::string(back.newsQuoteFormat), std::string(40, 'x'));
    EXPECT_EQ(back.threadingStyle, 3);
}

TEST_F(SetupDialogsTest, TheFileIsWrittenOnlyWhenTheDialogSaysSo) {
    using Edit = void (*)(TProgram&, const SetupStore&);
    struct Case {
        const char* name;
        Edit edit;
        std::vector<TEvent> events;
        bool written;
    };
    auto typed = [](const char* s, uint16_t last) {
        std::vector<TEvent> events;
        for (const char* p = s; *p; ++p)
            events.push_back(TEvent::key(keyCodeOfChar(*p)));
        events.push_back(TEvent::key(last));
        return events;
    };
    const Case cases[] = {
        {"Directories, OK unchanged", editDirectories, {TEvent::key(kbEnter)}, false},
        {"Directories, typed then Esc", editDirectories, typed("new", kbEsc), false},
        {"Directories, typed then OK", editDirectories, typed("new", kbEnter), true},
        {"Directories, same text typed again", editDirectories, typed("down", kbEnter), false},
        {"Message Options, OK unchanged", editMessageOptions, {TEvent::key(kbEnter)}, false},
        {"Message Options, radio then Esc",
         editMessageOptions,
         {TEvent::key(kbTab), TEvent::key(kbTab), TEvent::key(kbTab), TEvent::key(kbDown),
          TEvent::key(kbEsc)},
         false},
        {"Message Options, radio then OK",
         editMessageOptions,
         {TEvent::key(kbTab), TEvent::key(kbTab), TEvent::key(kbTab), TEvent::key(kbDown),
          TEvent::key(kbEnter)},
         true},
        {"Colors, OK unchanged", editColours, {TEvent::key(kbEnter)}, true},
        {"Colors, Esc", editColours, {TEvent::key(kbEsc)}, false},
    };
    // Bytes after a terminator carry nothing: they do not count as a change.
    std::memcpy(rec.paths.workDir, "w\0junk", 6);
    // Each case starts from this copy, so the radio change or text of one case cannot leak into
    // the next.
    const SetupRecord before = rec;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so the file's existence afterwards shows whether the edit wrote it.
        fs::remove(path);
        rec = before;
        for (const auto& e : c.events)
            d.postEvent(e);
        c.edit(app, store);
        EXPECT_TRUE(d.empty());
        // The colour dialog writes on OK even with nothing changed, while the others write only
        // when a field differs.
        ASSERT_EQ(fs::exists(path), c.written);
        if (!c.written) {
            EXPECT_EQ(std::memcmp(&rec.paths, &before.paths, sizeof rec.paths), 0);
            // A radio moved and then cancelled must not reach the record.
            EXPECT_EQ(rec.options.quoteInitials, 0);
            continue;
        }
        EXPECT_EQ(readFile(path), setupFileBytes(rec, palette, area, msg));
    }
    // The colour case started from the copy, so the download directory is still "down".
    EXPECT_STREQ(rec.paths.downloadDir, "down"); // the last case was the colour dialog
}

TEST_F(SetupDialogsTest, ColoursChangeThePaletteInUseAndTheFile) {
    // The Message group's sixth item, "header titles": entry 141, blue on grey.
    ASSERT_EQ(palette[141], 0x71);
    for (int i = 0; i < 4; ++i)
        d.postKey(kbDown);
    d.postKey(kbTab);
    for (int i = 0; i < 5; ++i)
        d.postKey(kbDown);
    d.onEmpty = [](THeadlessDriver& drv) {
        EXPECT_NE(drv.rowText(11).find("header titles"), std::string::npos);
        drv.onEmpty = nullptr;
        drv.postKey(kbTab);   // the foreground selector
        // Changes the low nibble, so 0x71 becomes 0x72.
        drv.postKey(kbRight); // blue -> green
        drv.postKey(kbEnter);
    };
    const std::string original = palette.bytes();
    editColours(app, store);

    EXPECT_EQ(palette[141], 0x72);
    std::string expected = original;
    expected[140] = '\x72';
    EXPECT_EQ(palette.bytes(), expected);
    std::string file = readFile(path);
    ASSERT_EQ(file.size(), 674u);
    // The palette's bytes sit at offset 36 of the 674-byte file.
    EXPECT_EQ(file.substr(36, 143), expected);
}

} // namespace
