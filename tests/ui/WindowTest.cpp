/*
 * Tests windows, dialogs and frames of the text UI on a headless 80×25 driver. Each test builds
 * views and posts keys, clicks or commands to the driver. It then runs the program, or calls
 * handleEvent or execView directly, and checks bounds, desktop membership, command enablement or
 * the text and attributes the driver captured after TScreen::flush. The fixture members initialise
 * in declaration order, so the driver is installed before TApplication is built, and deskTop is
 * read only after that.
 */
#include "ui/Window.h"
#include "ui/Button.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/Frame.h"
#include "ui/Keys.h"
#include "ui/ListViewer.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct WindowTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    // Read after app is constructed; members initialise in declaration order, so this sees the
    // desktop the application set up.
    TDeskTop* desk = TProgram::deskTop;

    bool onDesk(const TView* v) const {
        const auto& kids = desk->subViews();
        return std::find(kids.begin(), kids.end(), v) != kids.end();
    }
    // Runs the program until the posted events are spent.
    void runToEnd() {
        // cmQuit is posted behind everything the test posted earlier, so run() returns only after
        // those events have been handled.
        d.postEvent(TEvent::command(cmQuit));
        app.run();
    }
};

// A window that refuses to close.
class StubbornWindow : public TWindow {
  public:
    using TWindow::TWindow;
    // Refuses only cmClose; every other command gets TWindow's own answer.
    bool valid(uint16_t command) override { return command != cmClose && TWindow::valid(command); }
};

TEST_F(WindowTest, ModalDialogEndsWithTheCommandOfItsInput) {
    struct Case {
        const char* name;
        std::function<void(THeadlessDriver&, TDialog*)> post;
        uint16_t expected;
    };
    // Each case posts its input before execView starts, so the modal loop reads it as its first
    // event; the expected value is what execView returns.
    const Case cases[] = {
        {"Esc cancels", [](THeadlessDriver& d, TDialog*) { d.postKey(kbEsc); }, cmCancel},
        {"cmOK ends", [](THeadlessDriver& d, TDialog*) { d.postEvent(TEvent::command(cmOK)); },
         cmOK},
        {"cmNo ends", [](THeadlessDriver& d, TDialog*) { d.postEvent(TEvent::command(cmNo)); },
         cmNo},
        {"Enter presses the default button",
         [](THeadlessDriver& d, TDialog*) { d.postKey(kbEnter); }, cmOK},
        {"click on the close icon cancels",
         [](THeadlessDriver& d, TDialog* dlg) {
             // Column 3 of the top frame row is the middle of the close icon, drawn at columns 2
             // to 4.
             d.postClick(dlg->makeGlobal({3, 0}));
         },
         cmCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dlg = new TDialog(TRect(10, 3, 50, 13), "Question");
        dlg->insert(new TButton(TRect(3, 2, 15, 4), "~Y~es", cmYes, bfNormal));
        // With the focus on a plain view, this bfDefault button is the one Enter should press,
        // giving cmOK.
        dlg->insert(new TButton(TRect(20, 5, 30, 7), "O~K~", cmOK, bfDefault));
        // The focus on a view that is no button: Enter reaches the dialog.
        auto* focusable = new TView(TRect(3, 5, 15, 6));
        focusable->options |= ofSelectable;
        dlg->insert(focusable);
        // Selecting the plain view keeps the Yes button from owning the focus and taking Enter
        // itself.
        focusable->select();
        desk->insert(dlg);
        c.post(d, dlg);
        EXPECT_EQ(desk->execView(dlg), c.expected);
        delete dlg;
    }
}

TEST_F(WindowTest, DialogIgnoresEndCommandsWhenNotModal) {
    auto* dlg = new TDialog(TRect(10, 3, 50, 13), "Modeless");
    desk->insert(dlg);
    TEvent e = TEvent::command(cmOK);
    dlg->handleEvent(e);
    // A modeless dialog leaves cmOK unhandled, so the event is not cleared to evNothing.
    EXPECT_EQ(e.what, evCommand);
    EXPECT_TRUE(dlg->valid(cmCancel));
}

TEST_F(WindowTest, FrameShowsTitleNumberAndIconsByActiveState) {
    auto* back = new TWindow(TRect(0, 0, 30, 8), "Hello", 1);
    auto* front = new TWindow(TRect(40, 0, 70, 8), "Other", 2);
    desk->insert(back);
    desk->insert(front);
    struct Expect {
        TWindow* w;
        bool active;
    };
    auto check = [&](const Expect& e) {
        int x = e.w->origin.x;
        int y = e.w->origin.y + 1; // the desktop starts below the top line
        SCOPED_TRACE(e.w->title);
        // Active frames are drawn with double lines and passive frames with single lines.
        EXPECT_EQ(d.text(x, y, 1), e.active ? "╔" : "┌");
        EXPECT_EQ(d.text(x, y + 7, 1), e.active ? "╚" : "└");
        // The same two cells are expected in both states.
        EXPECT_EQ(d.text(x + 28, y + 7, 2), "─┘"); // the grow corner when active
        EXPECT_EQ(d.text(x, y + 3, 1), e.active ? "║" : "│");
        // The title plus a blank on each side is 7 columns wide; (30 - 7) / 2 = 11 gives its start
        // column.
        EXPECT_EQ(d.text(x + 11, y, 7), " " + e.w->title + " "); // centred in 30 columns
        // The window number sits at column 23 of a 30-column frame, left of the zoom icon.
        EXPECT_EQ(d.text(x + 23, y, 1), std::to_string(e.w->number));
        // The close icon at columns 2 to 4 and the zoom icon at 25 to 27 appear only on the active
        // frame; a passive frame shows plain line there.
        EXPECT_EQ(d.text(x + 2, y, 3), e.active ? "[■]" : "───");
        EXPECT_EQ(d.text(x + 25, y, 3), e.active ? "[↑]" : "───");
        EXPECT_EQ(d.text(x + 1, y + 1, 28), std::string(28, ' ')); // opaque interior
        // Blue window: passive frame 0x17, active frame 0x1F, icons 0x1A.
        EXPECT_EQ(d.attr(x, y), e.active ? 0x1F : 0x17);
        if (e.active) {
            EXPECT_EQ(d.attr(x + 3, y), 0x1A);
        }
    };
    // The driver's cells are read only after a flush, which is why each check follows one.
    TScreen::flush();
    check({front, true});
    check({back, false});

    // Selecting the back window makes it active and brings it in front of the other.
    back->select();
    TScreen::flush();
    check({back, true});
    check({front, false});
    // substr(0, 3) because "║" takes three bytes in UTF-8.
    EXPECT_EQ(d.text(0, 4, 30).substr(0, 3), "║"); // the front window no longer hides it
}

TEST_F(WindowTest, FrameColoursMapThroughDialogToApplication) {
    auto* dlg = new TDialog(TRect(10, 3, 40, 10), "Grey");
    desk->insert(dlg);
    TFrame* frame = dlg->frame;
    ASSERT_NE(frame, nullptr);
    // Frame colour 1 -> dialog entry 0x20 -> passive grey frame; 3 -> 0x21 -> active frame.
    EXPECT_EQ(frame->mapColor(1), 0x70);
    EXPECT_EQ(frame->mapColor(3), 0x7F);
    EXPECT_EQ(frame->mapColor(5), 0x7A);
    TScreen::flush();
    // The dialog's top row 3 on the desktop is screen row 4; active, it shows 0x7F.
    EXPECT_EQ(d.attr(10, 4), 0x7F);

    // The newly inserted window becomes active, so the dialog's frame turns passive: 0x70 and
    // single lines.
    desk->insert(new TWindow(TRect(50, 10, 70, 20), "Front", 0));
    TScreen::flush();
    EXPECT_EQ(d.attr(10, 4), 0x70);
    EXPECT_EQ(d.text(10, 4, 1), "┌");
}

TEST_F(WindowTest, KeyboardMovesAndResizesAfterCmResize) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> keys; // key code, shift state
        TRect expected;
    };
    // From (5,3,35,13): three Rights and two Downs give origin (8,5); Shift-Right widens to 31 and
    // Shift-Up lowers the height to 9; five Shift-Ups stop at height 6; PgUp moves the top to row
    // 0.
    const Case cases[] = {
        {"arrows move, Enter keeps",
         {{kbRight, 0}, {kbRight, 0}, {kbRight, 0}, {kbDown, 0}, {kbDown, 0}, {kbEnter, 0}},
         TRect(8, 5, 38, 15)},
        {"Esc puts it back", {{kbRight, 0}, {kbDown, 0}, {kbEsc, 0}}, TRect(5, 3, 35, 13)},
        {"Shift-arrows resize",
         {{kbRight, kbShift}, {kbUp, kbShift}, {kbEnter, 0}},
         TRect(5, 3, 36, 12)},
        {"never below the minimum size",
         {{kbUp, kbShift},
          {kbUp, kbShift},
          {kbUp, kbShift},
          {kbUp, kbShift},
          {kbUp, kbShift},
          {kbEnter, 0}},
         TRect(5, 3, 35, 9)},
        {"PgUp goes to the top", {{kbPgUp, 0}, {kbEnter, 0}}, TRect(5, 0, 35, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new TWindow(TRect(5, 3, 35, 13), "Move", 0);
        desk->insert(w);
        // The keys are queued first; the cmResize handling below reads them as it runs its move
        // loop.
        for (auto [key, shift] : c.keys)
            d.postKey(key, shift);
        TEvent e = TEvent::command(cmResize);
        w->handleEvent(e);
        // The window consumes cmResize by clearing the event.
        EXPECT_EQ(e.what, evNothing);
        EXPECT_EQ(w->getBounds(), c.expected);
        // The dragging state must be cleared once the loop ends, whichever key ended it.
        EXPECT_FALSE(w->state & sfDragging);
        delete w;
    }
}

TEST_F(WindowTest, MouseDragsTitleToMoveAndCornerToResize) {
    struct Case {
        const char* name;
        TPoint from; // in the window
        TPoint by;
        TRect expected;
    };
    // A 30×10 window at (5,3): the title drag by (5,2) moves it to (10,5); the corner (29,9)
    // dragged by (4,3) grows it to 34×13; dragging up by 20 stops at row 0.
    const Case cases[] = {
        {"title bar moves", {10, 0}, {5, 2}, TRect(10, 5, 40, 15)},
        {"lower-right corner resizes", {29, 9}, {4, 3}, TRect(5, 3, 39, 16)},
        {"dragging stays on the desktop", {10, 0}, {0, -20}, TRect(5, 0, 35, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new TWindow(TRect(5, 3, 35, 13), "Drag", 0);
        desk->insert(w);
        TPoint at = w->makeGlobal(c.from);
        d.postMouse(evMouseDown, at);
        d.postMouse(evMouseMove, at + c.by);
        // The release carries no buttons, which ends the drag.
        d.postMouse(evMouseUp, at + c.by, 0);
        runToEnd();
        EXPECT_EQ(w->getBounds(), c.expected);
        delete w;
    }
}

TEST_F(WindowTest, CloseDestroysWindowUnlessItRefuses) {
    auto* other = new TWindow(TRect(0, 0, 20, 8), "Other", 1);
    auto* w = new TWindow(TRect(5, 3, 35, 13), "Closing", 2);
    desk->insert(other);
    desk->insert(w);
    // A cmClose with no target closes the active window, here w, the last inserted.
    d.postEvent(TEvent::command(cmClose));
    runToEnd();
    EXPECT_FALSE(onDesk(w));
    EXPECT_EQ(desk->current, other);
    // cmClose stays enabled while a window is left on the desktop.
    EXPECT_TRUE(TView::commandEnabled(cmClose));

    // A close aimed at another window is not ours; a refusing window stays.
    auto* stubborn = new StubbornWindow(TRect(5, 3, 35, 13), "Stays", 3);
    desk->insert(stubborn);
    // Neither close removes a window: the first names other and the stubborn window passes it
    // over, and the second meets its valid override.
    d.postEvent(TEvent::command(cmClose, other));
    d.postEvent(TEvent::command(cmClose));
    runToEnd();
    EXPECT_TRUE(onDesk(stubborn));
    EXPECT_TRUE(onDesk(other));

    // The click on the close icon closes the active window.
    other->select();
    d.postClick(other->makeGlobal({3, 0}));
    runToEnd();
    EXPECT_FALSE(onDesk(other));
    // The stubborn window refuses cmClose, so the test deletes it itself.
    delete stubborn;
    // With no window left, the window commands are off.
    EXPECT_FALSE(TView::commandEnabled(cmClose));
    EXPECT_FALSE(TView::commandEnabled(cmNext));
}

TEST_F(WindowTest, ZoomAndWindowNumberSelection) {
    auto* one = new TWindow(TRect(0, 0, 20, 8), "One", 1);
    auto* two = new TWindow(TRect(5, 3, 35, 13), "Two", 2);
    desk->insert(one);
    desk->insert(two);
    // Alt-1 selects the window whose number is 1.
    d.postKey(kbAlt1);
    runToEnd();
    EXPECT_EQ(desk->current, one);

    // Zooming the current window makes it fill the desktop extent.
    d.postEvent(TEvent::command(cmZoom));
    runToEnd();
    EXPECT_EQ(one->getBounds(), desk->getExtent());
    TScreen::flush();
    // The zoomed window is 80 columns wide, so its zoom icon is at columns 75 to 77, on screen row
    // 1 below the top line.
    EXPECT_EQ(d.text(75, 1, 3), "[↕]");
    // Clicking the icon again restores the bounds the window had before zooming.
    d.postClick(one->makeGlobal({75, 0}));
    runToEnd();
    EXPECT_EQ(one->getBounds(), TRect(0, 0, 20, 8));
}

TEST_F(WindowTest, InsertWindowRespectsValidity) {
    struct Refusing : TWindow {
        using TWindow::TWindow;
        // Refuses only cmValid, the check insertWindow makes before inserting.
        bool valid(uint16_t command) override { return command != cmValid; }
    };
    auto* good = new TWindow(TRect(0, 0, 20, 8), "Good", 1);
    EXPECT_EQ(app.insertWindow(good), good);
    EXPECT_TRUE(onDesk(good));
    // A refused window is not inserted: insertWindow returns nullptr and the current window stays
    // as it was.
    EXPECT_EQ(app.insertWindow(new Refusing(TRect(0, 0, 20, 8), "Bad", 2)), nullptr);
    EXPECT_EQ(desk->current, good);
}

TEST_F(WindowTest, TinyAndNegativeBoundsDrawAndDragSafely) {
    // An empty rect, a 1×1 rect, an inverted rect, one reaching past the top left and one reaching
    // past the bottom right of the screen.
    const TRect rects[] = {TRect(5, 5, 5, 5), TRect(5, 5, 6, 6), TRect(5, 5, 3, 2),
                           TRect(-10, -3, 2, 1), TRect(78, 20, 90, 30)};
    for (const TRect& r : rects) {
        auto* w = new TWindow(r, "A rather long title for the room", 9);
        w->standardScrollBar(sbVertical | sbHandleKeyboard);
        w->standardScrollBar(sbHorizontal);
        desk->insert(w);
        TScreen::flush();
        TEvent e = TEvent::key(kbDown);
        w->handleEvent(e);
        d.postKey(kbLeft, kbShift);
        d.postKey(kbEnter);
        TEvent resize = TEvent::command(cmResize);
        w->handleEvent(resize);
        // Whatever the starting bounds, a keyboard resize leaves the width at least minWinSize.x.
        EXPECT_GE(w->size.x, minWinSize.x);
        delete w;
    }
    // No window drawing may spill onto the status row.
    EXPECT_EQ(d.text(0, 24, 1), " "); // the status row stays blank

    // Windows, lists and scrollers follow a screen that shrinks to almost nothing and back.
    auto* w = new TWindow(TRect(2, 2, 60, 20), "Shrinks", 1);
    TScrollBar* bar = w->standardScrollBar(sbVertical | sbHandleKeyboard);
    auto* list = new TListViewer(TRect(1, 1, 57, 17), 2, nullptr, bar);
    w->insert(list);
    list->setRange(100);
    list->focusItem(60);
    desk->insert(w);
    // The screen shrinks to 0×0 and returns to 80×25, with list and scroll keys sent at each size.
    for (TPoint s : {TPoint{12, 4}, TPoint{1, 1}, TPoint{0, 0}, TPoint{80, 25}}) {
        app.screenResized(s);
        for (uint16_t k : {kbPgDn, kbEnd, kbUp, kbCtrlPgUp}) {
            TEvent e = TEvent::key(k);
            w->handleEvent(e);
        }
    }
    EXPECT_GE(w->size.x, minWinSize.x);
    // The last key sent is kbCtrlPgUp, at full size, which should bring the focus back to item 0.
    EXPECT_EQ(list->focused, 0);
}

// A screen that shrinks leaves no dialog out of sight and squeezes none: a centred one is
// centred again (from the top left corner when it no longer fits, keeping its size), any other
// moves back in; a window that grows with the desktop stays inside it.
TEST_F(WindowTest, ResizedScreenKeepsDialogsInView) {
    // Worked cases: at 50×15 the dialog centres to x = (50 - 40) / 2 = 5; at 30×8 it no longer
    // fits and goes to (0,0) at full 40×12; at 100×40 it centres to x = 30 and y = (38 - 12) / 2 =
    // 13 in a 38-row desktop.
    auto* centred = new TDialog(TRect(0, 0, 40, 12), "Centred");
    centred->options |= ofCentered;
    desk->insert(centred);
    auto* corner = new TWindow(TRect(60, 14, 78, 22), "Corner", 2);
    desk->insert(corner);
    // The 20×7 dialog on the application moves to (30,8) and then (10,1), so its right and bottom
    // edges meet the 50×15 and then the 30×8 screen; it is not moved back when the screen grows
    // again.
    auto* onApp = new TDialog(TRect(50, 15, 70, 22), "On the application");
    app.insert(onApp);
    const struct {
        TPoint screen;
        TRect centred, onApp;
    } cases[] = {
        {{50, 15}, TRect(5, 0, 45, 12), TRect(30, 8, 50, 15)},
        {{30, 8}, TRect(0, 0, 40, 12), TRect(10, 1, 30, 8)},
        {{100, 40}, TRect(30, 13, 70, 25), TRect(10, 1, 30, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.x);
        app.screenResized(c.screen);
        EXPECT_EQ(centred->getBounds(), c.centred);
        EXPECT_EQ(onApp->getBounds(), c.onApp);
        TRect inside = corner->getBounds();
        inside.intersect(desk->getExtent());
        // The corner window is unchanged by clipping to the desktop, so it lies wholly inside it.
        EXPECT_EQ(inside, corner->getBounds());
    }
}

} // namespace
