/*
 * Tests the help window on a headless 80x25 screen. Each test compiles a small three-topic source,
 * loads it into a THelpFile handed to a THelpWindow, and usually runs the window modally on the
 * desktop. Checks are made when the queued input runs out, before Esc closes the window. They
 * cover the drawn text and attributes of references, following references by key and double click,
 * the fallback for an unknown context, the commands that end the run, and rewrapping and scrolling
 * after a resize.
 */
#include "ui/HelpWindow.h"
#include "ui/DeskTop.h"
#include "ui/HelpCompiler.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Intro holds two references: one with its own text, "{the next topic:Next}", and one, "{Other}",
// that shows the target's name.
const char kSource[] = ".topic Intro=1\n"
                       "Welcome to the help. See {the next topic:Next} or {Other}.\n"
                       "\n"
                       "The end of the introduction.\n"
                       ".topic Next=2\n"
                       "This is the next topic.\n"
                       ".topic Other=3\n"
                       "Other things are told here.\n";

// The 50x18 window centred on the 80x23 desktop: screen rows 3..20, columns 15..64; the
// viewer starts at column 17, row 4, and is 46 wide.
constexpr int kTitleRow = 3;
constexpr int kTextRow = 4;
constexpr int kTextCol = 17;

struct HelpWindowTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    // Valid because 'app', declared before it, has been constructed by the time this member
    // initialises.
    TDeskTop* desk = TProgram::deskTop;

    // The returned file goes straight to THelpWindow and is never deleted here.
    THelpFile* loadHelp() {
        std::vector<std::string> errors;
        std::string bytes = compileHelp(kSource, errors);
        EXPECT_TRUE(errors.empty());
        auto* file = new THelpFile;
        EXPECT_TRUE(file->loadBytes(bytes)) << file->errorText();
        return file;
    }
    // Runs the window modally: posts 'events', then at the first wait calls 'inspect' and
    // closes with Esc. Returns the end command.
    uint16_t run(THelpWindow* w, const std::vector<TEvent>& events,
                 const std::function<void()>& inspect) {
        for (const auto& e : events)
            d.postEvent(e);
        // The handler runs once the driver has no more queued input; clearing it afterwards keeps
        // it from firing again during the Esc.
        d.onEmpty = [inspect](THeadlessDriver& drv) {
            inspect();
            drv.postKey(kbEsc);
            drv.onEmpty = nullptr; // last: this destroys the closure
        };
        return desk->execView(w);
    }
    std::string screenText(int y) const { return d.rowText(y); }
    bool shows(const std::string& text) const {
        for (int y = 0; y < 25; ++y)
            if (d.rowText(y).find(text) != std::string::npos) return true;
        return false;
    }
    // Screen position of cross-reference 'i' (0-based) of the shown topic.
    static TPoint refPos(THelpWindow* w, int i) {
        TPoint loc{};
        int length = 0;
        uint16_t ref = 0;
        EXPECT_TRUE(w->viewer->topic->getCrossRef(i, loc, length, ref));
        // loc is in topic coordinates; subtracting the scroll offset 'delta' gives view
        // coordinates, and makeGlobal turns those into screen cells.
        return w->viewer->makeGlobal(loc - w->viewer->delta);
    }
};

TEST_F(HelpWindowTest, ShowsTheTopicWithItsCrossReferencesInTheHelpColours) {
    auto* w = new THelpWindow(loadHelp(), 1);
    bool inspected = false;
    EXPECT_EQ(run(w, {},
                  [&] {
                      inspected = true;
                      EXPECT_NE(screenText(kTitleRow).find(" Help "), std::string::npos);
                      // The viewer is 46 wide: the first 42 characters fit, while " Other." would
                      // pass the edge, so "Other." moves to the next row.
                      EXPECT_EQ(d.text(kTextCol, kTextRow, 42),
                                "Welcome to the help. See the next topic or");
                      EXPECT_EQ(d.text(kTextCol, kTextRow + 1, 6), "Other.");
                      EXPECT_EQ(d.text(kTextCol, kTextRow + 3, 28), "The end of the introduction.");
                      // Normal text, the selected reference, another reference.
                      EXPECT_EQ(d.attr(kTextCol, kTextRow), 0x30);
                      // Columns 25 to 38 hold "the next topic", so column 39 checks that the
                      // reference colour ends exactly at its last letter.
                      EXPECT_EQ(d.attr(kTextCol + 25, kTextRow), 0x1E);
                      EXPECT_EQ(d.attr(kTextCol + 38, kTextRow), 0x1E);
                      EXPECT_EQ(d.attr(kTextCol + 39, kTextRow), 0x30);
                      EXPECT_EQ(d.attr(kTextCol, kTextRow + 1), 0x3E);
                      EXPECT_EQ(d.attr(kTextCol + 5, kTextRow + 1), 0x30);
                  }),
              cmClose);
    // Proves the checks ran at all, not merely that the run ended.
    EXPECT_TRUE(inspected);
    delete w;
}

TEST_F(HelpWindowTest, KeysAndDoubleClickFollowCrossReferences) {
    struct Case {
        const char* name;
        std::function<std::vector<TEvent>(THelpWindow*)> events;
        const char* shown;
    };
    // The first reference starts selected; Tab moves forward and wraps after the last one, and
    // Shift-Tab from the first goes to the last.
    const Case cases[] = {
        {"Enter follows the first", [](THelpWindow*) { return std::vector{TEvent::key(kbEnter)}; },
         "This is the next topic."},
        {"Tab then Enter follows the second",
         [](THelpWindow*) {
             return std::vector{TEvent::key(kbTab), TEvent::key(kbEnter)};
         },
         "Other things are told here."},
        {"Tab wraps around",
         [](THelpWindow*) {
             return std::vector{TEvent::key(kbTab), TEvent::key(kbTab), TEvent::key(kbEnter)};
         },
         "This is the next topic."},
        {"Shift-Tab goes back to the last",
         [](THelpWindow*) {
             return std::vector{TEvent::key(kbShiftTab), TEvent::key(kbEnter)};
         },
         "Other things are told here."},
        {"double click on the second",
         [](THelpWindow* w) {
             // Two cells into the second reference, so the click falls inside it; the fourth
             // argument marks a double click.
             TPoint p = refPos(w, 1) + TPoint{2, 0};
             return std::vector{TEvent::mouseEvent(evMouseDown, p, mbLeftButton, true),
                                TEvent::mouseEvent(evMouseUp, p, 0)};
         },
         "Other things are told here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new THelpWindow(loadHelp(), 1);
        // Inserted before the events are built, so the window is laid out and refPos gets real
        // screen positions.
        desk->insert(w);
        run(w, c.events(w), [&] {
            EXPECT_EQ(d.text(kTextCol, kTextRow, static_cast<int>(std::string(c.shown).size())),
                      c.shown);
            // The old topic must be gone from every row, not just overwritten at the top.
            EXPECT_FALSE(shows("Welcome"));
        });
        delete w;
    }
}

TEST_F(HelpWindowTest, ContextWithoutTopicSaysSo) {
    // Context 99 has no topic, so the fallback text is shown.
    auto* w = new THelpWindow(loadHelp(), 99);
    run(w, {},
        [&] { EXPECT_EQ(d.text(kTextCol, kTextRow, 34), "No help available in this context."); });
    delete w;
}

TEST_F(HelpWindowTest, EscAndTheCloseIconEndTheModalRun) {
    struct Case {
        const char* name;
        std::vector<TEvent> events;
        uint16_t expected;
    };
    // The close icon is three cells in from the window's left edge at column 15, on the title row.
    TPoint closeIcon{15 + 3, kTitleRow};
    const Case cases[] = {
        {"Esc", {TEvent::key(kbEsc)}, cmClose},
        {"close icon",
         {TEvent::mouseEvent(evMouseDown, closeIcon), TEvent::mouseEvent(evMouseUp, closeIcon, 0)},
         cmClose},
        {"cmCancel", {TEvent::command(cmCancel)}, cmCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new THelpWindow(loadHelp(), 1);
        for (const auto& e : c.events)
            d.postEvent(e);
        EXPECT_EQ(desk->execView(w), c.expected);
        delete w;
    }
}

TEST_F(HelpWindowTest, ResizingRewrapsAndTabScrollsToTheReference) {
    auto* w = new THelpWindow(loadHelp(), 1);
    desk->insert(w);
    // The smallest window: 12 columns of text, 4 rows.
    TRect r = w->getBounds();
    // 16 by 6 outside leaves a 12 by 4 viewer: the frame and scroll bar take 4 columns and 2 rows.
    r.b = r.a + TPoint{16, 6};
    w->locate(r);
    THelpViewer* v = w->viewer;
    ASSERT_EQ(v->size, (TPoint{12, 4}));
    EXPECT_EQ(v->topic->getWidth(), 12);
    EXPECT_EQ(v->limit.y, v->topic->numLines());
    ASSERT_GT(v->topic->numLines(), 4);
    // The scroll range is the line count less the 4 visible rows.
    EXPECT_EQ(v->vScrollBar->maxVal, v->topic->numLines() - 4);
    TScreen::flush();
    TPoint origin = v->makeGlobal({0, 0});
    // "Welcome to the" needs 14 columns, so the row holds "Welcome to" and two blank cells.
    EXPECT_EQ(d.text(origin.x, origin.y, 12), "Welcome to  ");

    // The second reference lies below the view; Tab scrolls down to it.
    TPoint loc{};
    int length = 0;
    uint16_t ref = 0;
    ASSERT_TRUE(v->topic->getCrossRef(1, loc, length, ref));
    ASSERT_GE(loc.y, 4);
    TEvent tab = TEvent::key(kbTab);
    // Sent straight to the viewer, with no modal run.
    v->handleEvent(tab);
    // selected counts from 1, so the second reference, index 1 for getCrossRef, is 2.
    EXPECT_EQ(v->selected, 2);
    // Together with the next check, delta.y <= loc.y < delta.y + 4, which means the reference's
    // row is in view.
    EXPECT_LE(v->delta.y, loc.y);
    EXPECT_GT(v->delta.y + 4, loc.y);
    TScreen::flush();
    TPoint at = v->makeGlobal(loc - v->delta);
    EXPECT_EQ(d.text(at.x, at.y, 5), "Other");
    EXPECT_EQ(d.attr(at.x, at.y), 0x1E);
    delete w;
}

} // namespace
