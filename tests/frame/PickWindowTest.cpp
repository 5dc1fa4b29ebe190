/*
 * Tests the picklist window and the button that opens it from a dialog's input line, run on an
 * 80x25 headless screen driver. The fixture writes a list file (the signature, then one
 * newline-terminated entry after another) into a scratch directory. A TPickList reads that file
 * and a TPickWindow or TPickButton shows it. Each test feeds keys and clicks, queued with
 * postEvent or posted from the driver's onEmpty callback, which also inspects the open window. It
 * then checks the focus, the scroll range, the text that lands in the input line and the bytes of
 * the rewritten file.
 */
#include "frame/PickWindow.h"

#include "frame/Commands.h"
#include "frame/PickButton.h"
#include "frame/PickViewer.h"
#include "store/FileSignature.h"
#include "store/PickList.h"
#include "tests/app/AppFixture.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/InputLine.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every list file written or expected starts with these bytes, so the file of an empty list is
// exactly this string.
const std::string kSignature(FileSignature, fileSignatureSize);

struct PickWindowTest : ::testing::Test {
    // Declared before app so the driver is installed before the application is built, since
    // members are initialised in declaration order.
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    fs::path dir = apptest::makeScratchDir();
    std::string path = (dir / "KELVARA.PL1").string();

    ~PickWindowTest() override {
        // Cleared so that a callback which captured a test's locals by reference is not left on
        // the driver after the test ends.
        d.onEmpty = nullptr;
        fs::remove_all(dir);
    }

    void writeList(const std::vector<std::string>& entries) const {
        // Binary, so each '\n' is written as one byte; an empty vector leaves a file holding only
        // the signature.
        std::ofstream out(path, std::ios::binary);
        out << kSignature;
        for (const auto& e : entries)
            out << e << '\n';
    }
    std::string readFile() const { return apptest::readFile(path); }
    static TEvent letter(char c) {
        // The cast to unsigned char keeps bytes above 127 from turning into negative key codes.
        return TEvent::key(keyCodeOfChar(static_cast<unsigned char>(c)));
    }
};

TEST_F(PickWindowTest, FocusGoesToTheSecondEntryWhenThereAreSeveral) {
    struct Case {
        std::vector<std::string> entries;
        int focused;
    };
    // With several entries index 1 is focused, with one or none index 0; with none, getSelection
    // gives an empty string.
    const Case cases[] = {{{"one", "two", "three"}, 1}, {{"only"}, 0}, {{}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries.size());
        writeList(c.entries);
        TPickList list(path);
        TPickWindow w(TRect(0, 0, 30, 8), &list);
        EXPECT_EQ(w.viewer->focused, c.focused);
        EXPECT_EQ(w.viewer->range, static_cast<int>(c.entries.size()));
        EXPECT_EQ(w.getSelection(), c.entries.empty() ? "" : c.entries[c.focused]);
    }
}

TEST_F(PickWindowTest, HorizontalRangeReachesTheLongestEntry) {
    writeList({"short", std::string(60, 'w')});
    TPickList list(path);
    TPickWindow w(TRect(0, 0, 30, 8), &list); // the viewer is 28 wide
    // The longest entry's 60 columns less the 28 visible ones, plus 3, gives 35; the short entry
    // plays no part.
    EXPECT_EQ(w.viewer->hScrollBar->maxVal, 60 - 28 + 3);
}

// A dialog with an input line of 20 bytes and its picklist button, as the program's dialogs
// make them.
struct PickButtonTest : PickWindowTest {
    TDialog* dlg = new TDialog(TRect(0, 0, 60, 14), "Search");
    TInputLine* line = new TInputLine(TRect(4, 3, 44, 4), 21);
    TInputLine* other = new TInputLine(TRect(4, 6, 44, 7), 21);
    // Owned here because the button keeps only a raw pointer to the list.
    std::unique_ptr<TPickList> list;
    TPickButton* button = nullptr;

    void build(const std::vector<std::string>& entries) {
        writeList(entries);
        list = std::make_unique<TPickList>(path);
        button = new TPickButton(TRect(44, 3, 47, 4), line, list.get());
        button->helpCtx = hcSearchTextPick;
        dlg->insert(line);
        dlg->insert(button);
        dlg->insert(other);
        TProgram::deskTop->insert(dlg);
        // Set after insertion and the line selected, so a Down sent to the dialog reaches this
        // line and the picked text can be told from the typed one.
        line->data = "typed";
        line->select();
    }
    // Takes the event by value, so callers can pass a temporary even though handleEvent may change
    // it.
    void send(TEvent e) { dlg->handleEvent(e); }
};

TEST_F(PickButtonTest, DownInTheInputLineOpensTheListOverIt) {
    build({"first", "second"});
    TRect bounds;
    uint16_t help = 0;
    bool isPickWindow = false;
    uint8_t normal = 0, focused = 0;
    // Runs while the picklist is open, records what it shows, then posts Enter so the focused
    // second entry is picked and the window closes.
    d.onEmpty = [&](THeadlessDriver& drv) {
        auto* w = dynamic_cast<TPickWindow*>(TView::TheTopView);
        isPickWindow = w != nullptr;
        if (w) {
            bounds = w->getBounds();
            help = TProgram::application->getHelpCtx();
            // The list's rows are screen rows 4 and 5 (the dialog is at screen row 1).
            EXPECT_EQ(drv.text(5, 4, 5), "first");
            // Row 4 holds the unfocused "first", row 5 the focused "second", so the two reads give
            // the normal and the focused colour.
            normal = drv.attr(4, 4);
            focused = drv.attr(4, 5);
        }
        drv.postKey(kbEnter);
        drv.onEmpty = nullptr;
    };
    send(TEvent::key(kbDown));
    ASSERT_TRUE(isPickWindow);
    // Widened by one column each side, one line above, six below.
    EXPECT_EQ(bounds, TRect(3, 2, 45, 10));
    EXPECT_EQ(help, hcSearchTextPick);
    // The dialog's "Input normal" and "Input selected" colours, as a history list has them.
    EXPECT_EQ(normal, TProgram::application->mapColor(0x20 + 18));
    EXPECT_EQ(focused, TProgram::application->mapColor(0x20 + 19));
    EXPECT_EQ(line->data, "second");
    EXPECT_EQ(line->selStart, 0);
    // The picked text is left wholly selected: 0 to 6, the length of "second".
    EXPECT_EQ(line->selEnd, 6);
}

TEST_F(PickButtonTest, PickingEndsAsTheKeyOrClickSays) {
    // Longer than the line's 20 bytes, with a two-byte character across the 20th byte.
    const std::string longEntry = std::string(19, '-') + "\xC3\xA9 and more";
    // The dialog is at the desktop's corner (screen row 1); the list's rows start at row 4.
    const TPoint firstRow{10, 4};
    const TPoint closeIcon{6, 3};
    struct Case {
        const char* name;
        std::vector<TEvent> events;
        std::string text;
    };
    const Case cases[] = {
        {"Enter picks the focused entry, cut to the line without splitting a character",
         {TEvent::key(kbEnter)},
         std::string(19, '-')},
        {"Up then Enter", {TEvent::key(kbUp), TEvent::key(kbEnter)}, "first"},
        {"Esc keeps the typed text", {TEvent::key(kbEsc)}, "typed"},
        {"a double click picks the entry under it",
         {TEvent::mouseEvent(evMouseDown, firstRow), TEvent::mouseEvent(evMouseUp, firstRow, 0),
          TEvent::mouseEvent(evMouseDown, firstRow, mbLeftButton, true)},
         "first"},
        {"the close icon cancels",
         {TEvent::mouseEvent(evMouseDown, closeIcon), TEvent::mouseEvent(evMouseUp, closeIcon, 0)},
         "typed"},
    };
    build({"first", longEntry});
    // All five cases share one open dialog and list, and the text is reset before each so each
    // case shows its own effect.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line->data = "typed";
        for (const auto& e : c.events)
            d.postEvent(e);
        send(TEvent::key(kbDown));
        // Proves the window used every queued event, so none is left over for the next case.
        EXPECT_TRUE(d.empty());
        EXPECT_EQ(line->data, c.text);
    }
}

TEST_F(PickButtonTest, OpensOnAClickButNotOnDownElsewhere) {
    build({"first", "second"});
    int opened = 0;
    d.onEmpty = [&](THeadlessDriver& drv) {
        opened += dynamic_cast<TPickWindow*>(TView::TheTopView) != nullptr;
        drv.postKey(kbEsc);
    };
    // With the other line selected, Down must not open the list of the line the button belongs to.
    other->select();
    send(TEvent::key(kbDown));
    EXPECT_EQ(opened, 0);

    // Screen row 4 is the dialog's row 3.
    send(TEvent::mouseEvent(evMouseDown, TPoint{45, 4}));
    EXPECT_EQ(opened, 1);
    // Clicking the button leaves its own input line selected, not the line that had the focus.
    EXPECT_TRUE(line->getState(sfSelected));
}

TEST_F(PickButtonTest, EnterOnAnEmptyListKeepsTheTypedText) {
    build({});
    // With nothing to focus, Enter picks nothing and the typed text stays.
    d.postKey(kbEnter);
    send(TEvent::key(kbDown));
    EXPECT_EQ(line->data, "typed");
}

TEST_F(PickButtonTest, DrawsTheArrowInTheHistoryColours) {
    build({});
    dlg->drawView();
    TScreen::flush();
    // The button's screen row is 4 (dialog row 3), its columns 44..46.
    EXPECT_EQ(d.charAt(44, 4), U'\u2590');
    EXPECT_EQ(d.charAt(45, 4), U'\u2193');
    EXPECT_EQ(d.charAt(46, 4), U'\u258C');
    EXPECT_EQ(d.attr(45, 4), TProgram::application->mapColor(0x20 + 21)); // "History button"
    EXPECT_EQ(d.attr(44, 4), TProgram::application->mapColor(0x20 + 22)); // "History sides"
    // Both half-block sides use the same colour.
    EXPECT_EQ(d.attr(46, 4), d.attr(44, 4));
}

// Changes made in the window: each one carried out rewrites the file; one that is not leaves
// the file alone (it is removed first, so any write would bring it back).
TEST_F(PickWindowTest, ChangesAreWrittenAtOnce) {
    // All steps act in turn on one window and list, so each expected list and focus follows from
    // the step before it.
    struct Step {
        const char* name;
        TEvent trigger;
        std::vector<TEvent> answer;        // the events that answer the box the change opens
        std::vector<std::string> expected; // the list afterwards; empty = no file written
        int focused;
    };
    // Types each character then Enter; text("") is Enter alone, which gives an empty text.
    auto text = [](const std::string& s) {
        std::vector<TEvent> out;
        for (char c : s)
            out.push_back(letter(c));
        out.push_back(TEvent::key(kbEnter));
        return out;
    };
    const Step steps[] = {
        {"a adds", letter('a'), text("three"), {"one", "two", "three"}, 2},
        {"A adds", letter('A'), text("four"), {"one", "two", "three", "four"}, 3},
        {"cmPickAdd adds",
         TEvent::command(cmPickAdd),
         text("five"),
         {"one", "two", "three", "four", "five"},
         4},
        {"Add with an empty text", letter('a'), text(""), {}, 4},
        {"Add cancelled", letter('a'), {letter('x'), TEvent::key(kbEsc)}, {}, 4},
        {"e edits the focused entry (its text is selected, typing replaces it)",
         letter('e'),
         text("5"),
         {"one", "two", "three", "four", "5"},
         4},
        {"Edit to an empty text", letter('E'), {TEvent::key(kbBack), TEvent::key(kbEnter)}, {}, 4},
        {"Edit cancelled", TEvent::command(cmPickEdit), {letter('x'), TEvent::key(kbEsc)}, {}, 4},
        {"Delete answered No", letter('d'), {letter('n')}, {}, 4},
        {"d deletes on Yes", letter('d'), {letter('y')}, {"one", "two", "three", "four"}, 3},
        {"cmPickDelete deletes",
         TEvent::command(cmPickDelete),
         {letter('Y')},
         {"one", "two", "three"},
         2},
        {"D deletes", letter('D'), {letter('y')}, {"one", "two"}, 1},
    };
    writeList({"one", "two"});
    TPickList list(path);
    auto* w = new TPickWindow(TRect(10, 5, 40, 13), &list);
    TProgram::deskTop->insert(w);
    // Edit and delete act on the focused entry. Each add moves the focus to the new last entry (2,
    // 3, 4), and each delete of the last entry moves it back by one.
    w->viewer->focusItem(1);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Removed before every step, so the file's absence afterwards proves that nothing was
        // written.
        fs::remove(path);
        for (const auto& e : s.answer)
            d.postEvent(e);
        TEvent e = s.trigger;
        w->handleEvent(e);
        // The window clears the event it handles.
        EXPECT_EQ(e.what, evNothing);
        EXPECT_TRUE(d.empty());
        if (s.expected.empty()) {
            EXPECT_FALSE(fs::exists(path));
        } else {
            std::string file = kSignature;
            for (const auto& x : s.expected)
                file += x + "\n";
            EXPECT_EQ(readFile(), file);
        }
        EXPECT_EQ(w->viewer->focused, s.focused);
    }
}

TEST_F(PickWindowTest, ChangesToAnEmptyListAskNothing) {
    writeList({});
    TPickList list(path);
    auto* w = new TPickWindow(TRect(10, 5, 40, 13), &list);
    TProgram::deskTop->insert(w);
    bool asked = false;
    d.onEmpty = [&](THeadlessDriver& drv) {
        asked = true;
        drv.postKey(kbEsc);
    };
    // With no entry, delete and edit open no box, so the callback never runs and the file keeps
    // just its signature.
    for (TEvent e : {letter('d'), TEvent::command(cmPickDelete), letter('e')}) {
        w->handleEvent(e);
        EXPECT_FALSE(asked);
    }
    EXPECT_EQ(readFile(), kSignature);
}

TEST_F(PickWindowTest, GroupEntryAddedInTheWindowIsFourLines) {
    path = (dir / "KELVARA.PL7").string();
    { std::ofstream(path, std::ios::binary) << kSignature << "comp.lang.c\nx1\nx2\nx3\n"; }
    TGroupPickList list(path);
    auto* w = new TPickWindow(TRect(10, 5, 40, 13), &list);
    TProgram::deskTop->insert(w);
    // Queued before the add command, so the box it opens reads this name. The new entry is written
    // as the name and three empty lines, and it becomes the selection.
    d.postText("alt.test");
    d.postKey(kbEnter);
    TEvent e = letter('a');
    w->handleEvent(e);
    EXPECT_EQ(readFile(), kSignature + "comp.lang.c\nx1\nx2\nx3\nalt.test\n\n\n\n");
    EXPECT_EQ(w->getSelection(), "alt.test");
}

} // namespace
