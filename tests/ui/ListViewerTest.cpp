/*
 * Drives TListViewer, TScrollBar and TScroller on a headless 80 by 25 screen. Fixtures place a
 * dialog or window on the desktop and either pass key and wheel events straight to handleEvent, or
 * post clicks to the driver and call app.run until a posted cmQuit ends the loop. Results are read
 * from focused, topItem, the bar's value and limits, the scroller's delta, and the text and
 * attributes the driver holds after TScreen::flush.
 */
#include "ui/ListViewer.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"
#include "ui/Scroller.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row's text depends only on its index, e.g. item 3 reads "Item 3", so drawn rows can be
// matched by number.
class Items : public TListViewer {
  public:
    using TListViewer::TListViewer;
    std::string getText(int item, int) override { return "Item " + std::to_string(item); }
};

// Remembers which items its list chose.
class ListDialog : public TDialog {
  public:
    using TDialog::TDialog;
    void handleEvent(TEvent& event) override {
        // The base class runs first so the dialog's own dispatch happens normally. Only the
        // item-selected broadcast that reaches this point is recorded.
        TDialog::handleEvent(event);
        if (event.what == evBroadcast && event.message.command == cmListItemSelected) {
            // Records the sender's focused item at broadcast time, then clears the event so no
            // other view acts on it.
            chosen.push_back(static_cast<TListViewer*>(event.message.infoPtr)->focused);
            clearEvent(event);
        }
    }
    std::vector<int> chosen;
};

struct ListViewerTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    ListDialog* dlg = new ListDialog(TRect(0, 0, 30, 10), "List");
    TScrollBar* bar = new TScrollBar(TRect(27, 1, 28, 6));
    // Bounds of height 5 give five visible rows. Passing the bar makes every change of focus also
    // set the bar's value.
    Items* list = new Items(TRect(1, 1, 27, 6), 1, nullptr, bar); // five rows

    ListViewerTest() {
        dlg->insert(bar);
        dlg->insert(list);
        TProgram::deskTop->insert(dlg);
        // Twenty items, 0 to 19, so End and the page keys can be checked against a range larger
        // than the view.
        list->setRange(20);
        // Selecting the list gives it focus inside the dialog, which is what routes keys to it and
        // chooses the focused colour.
        list->select();
    }
    void key(uint16_t k) {
        TEvent e = TEvent::key(k);
        // Keys go to the dialog, not the list, so they reach the list only through the dialog's
        // routing to its selected view.
        dlg->handleEvent(e);
    }
    TEvent wheelAt(TPoint where, int8_t dir) {
        TEvent e = TEvent::mouseEvent(evMouseWheel, where, 0);
        e.mouse.wheel = dir;
        return e;
    }
};

// Each case restarts from item 0. With five rows the focus stays visible. Six Downs give focus 6
// and top 2 (6 - 5 + 1). PgDn moves by five, to 5 with top 1. End reaches 19 with top 15. Two
// PgDns then PgUp go 5, 10, back to 5: the top moves only as far as needed, from 6 to 5.
TEST_F(ListViewerTest, KeysMoveFocusAndKeepItVisible) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        int focused;
        int topItem;
    };
    const Case cases[] = {
        {"Down moves one", {kbDown}, 1, 0},
        {"Down past the page scrolls by one",
         {kbDown, kbDown, kbDown, kbDown, kbDown, kbDown},
         6,
         2},
        {"Up at the start stays", {kbUp}, 0, 0},
        {"PgDn moves by the visible height", {kbPgDn}, 5, 1},
        {"PgUp scrolls the least distance", {kbPgDn, kbPgDn, kbPgUp}, 5, 5},
        {"End goes to the last item", {kbEnd}, 19, 15},
        {"Ctrl-PgDn goes to the last item", {kbCtrlPgDn}, 19, 15},
        {"Home goes to the first item", {kbCtrlPgDn, kbUp, kbUp, kbHome}, 0, 0},
        {"PgDn stops at the last", {kbCtrlPgDn, kbPgDn}, 19, 15},
        {"Ctrl-PgUp goes to the first", {kbCtrlPgDn, kbCtrlPgUp}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->focusItem(0);
        for (uint16_t k : c.keys)
            key(k);
        EXPECT_EQ(list->focused, c.focused);
        EXPECT_EQ(list->topItem, c.topItem);
        EXPECT_EQ(bar->value, c.focused);
    }
}

TEST_F(ListViewerTest, DrawsFocusedItemInFocusColourOnlyWhileSelected) {
    key(kbDown);
    TScreen::flush();
    TPoint row0 = list->makeGlobal({0, 0});
    // Each row starts with a blank column before the item text, hence the leading space.
    EXPECT_EQ(d.text(row0.x, row0.y, 8), " Item 0 ");
    EXPECT_EQ(d.text(row0.x, row0.y + 4, 8), " Item 4 ");
    // Grey dialog list: normal 0x30, focused 0x2F, selected 0x3E.
    EXPECT_EQ(d.attr(row0.x + 2, row0.y), 0x30);
    EXPECT_EQ(d.attr(row0.x + 2, row0.y + 1), 0x2F);
    // The bar's up arrow sits on the list's first row, at the bar's own column.
    EXPECT_EQ(d.text(bar->makeGlobal({0, 0}).x, row0.y, 1), "▲");

    // Selecting another view takes focus from the list, and its focused row switches to the
    // selected colour.
    auto* other = new TScroller(TRect(1, 7, 27, 8), nullptr, nullptr);
    dlg->insert(other);
    other->select();
    TScreen::flush();
    EXPECT_EQ(d.attr(row0.x + 2, row0.y + 1), 0x3E);
}

TEST_F(ListViewerTest, EmptyRangeIsSafe) {
    list->focusItem(7);
    // An empty range forces focus and top back to 0 even though item 7 was focused.
    list->setRange(0);
    EXPECT_EQ(list->focused, 0);
    EXPECT_EQ(list->topItem, 0);
    for (uint16_t k : {kbDown, kbPgDn, kbEnd, kbCtrlPgDn, kbUp, kbSpace})
        key(k);
    TEvent enter = TEvent::key(kbEnter);
    list->handleEvent(enter);
    // With nothing to choose, Enter is not consumed, so the event is still a key and no item is
    // recorded.
    EXPECT_EQ(enter.what, evKeyDown); // left for the default button
    EXPECT_EQ(list->focused, 0);
    EXPECT_TRUE(dlg->chosen.empty());
    TScreen::flush();
    TPoint row0 = list->makeGlobal({0, 0});
    EXPECT_EQ(d.text(row0.x, row0.y, 8), " <empty>");
}

// Setting focus to 7 then shrinking the range: a range of 7 or 3 ends at or before item 7, so
// focus goes to 0; a range of 8 still holds item 7, so it stays.
TEST_F(ListViewerTest, ARangeThatEndsAtOrBeforeTheFocusMovesTheFocusIntoIt) {
    struct Case {
        int range, focused;
    } cases[] = {{7, 0}, {3, 0}, {8, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        list->setRange(20);
        list->focusItem(7);
        list->setRange(c.range);
        EXPECT_EQ(list->focused, c.focused);
        EXPECT_LE(list->topItem, list->focused);
        EXPECT_EQ(bar->value, c.focused);
    }
}

TEST_F(ListViewerTest, EnterSpaceAndDoubleClickSelectButSingleClickOnlyFocuses) {
    // Enter and Space each broadcast the focused item, so the first Down then Enter records 1, and
    // the next Down then Space records 2.
    key(kbDown);
    key(kbEnter);
    key(kbDown);
    key(kbSpace);
    EXPECT_EQ(dlg->chosen, (std::vector<int>{1, 2}));

    TPoint row3 = list->makeGlobal({4, 3});
    // A single click only moves the focus to row 3; chosen keeps its two entries.
    d.postClick(row3);
    d.postEvent(TEvent::command(cmQuit));
    app.run();
    EXPECT_EQ(list->focused, 3);
    EXPECT_EQ(dlg->chosen.size(), 2u);

    // A double click on row 4 both focuses and chooses it, adding 4.
    d.postClick(list->makeGlobal({4, 4}), true);
    d.postEvent(TEvent::command(cmQuit));
    app.run();
    EXPECT_EQ(dlg->chosen, (std::vector<int>{1, 2, 4}));
}

TEST_F(ListViewerTest, WheelOverListOrBarMovesFocusWithTheBar) {
    // From focus 0, one wheel step over the list moves the focus by 3. Over the bar it moves the
    // bar from 3 to 6, and the list follows with top 2. Three upward steps from 6 reach 0 and stop
    // there.
    TEvent overList = wheelAt(list->makeGlobal({3, 2}), mwDown);
    dlg->handleEvent(overList);
    EXPECT_EQ(list->focused, 3);
    TEvent overBar = wheelAt(bar->makeGlobal({0, 2}), mwDown);
    dlg->handleEvent(overBar);
    EXPECT_EQ(bar->value, 6);
    EXPECT_EQ(list->focused, 6);
    EXPECT_EQ(list->topItem, 2);
    for (int i = 0; i < 3; ++i) {
        TEvent up = wheelAt(list->makeGlobal({3, 2}), mwUp);
        dlg->handleEvent(up);
    }
    EXPECT_EQ(list->focused, 0);
}

TEST_F(ListViewerTest, ResizeKeepsFocusVisible) {
    list->focusItem(4);
    // Shrinking to two rows with focus 4 scrolls the top to 3 (4 - 2 + 1), so the focus stays in
    // view.
    list->changeBounds(TRect(1, 1, 27, 3)); // two rows
    EXPECT_EQ(list->topItem, 3);
    list->changeBounds(TRect(1, 1, 1, 1)); // no room at all
    // With no rows at all, PgDn and Down still each move by one, from 4 to 6, and drawing must
    // cope with the empty area.
    key(kbPgDn);
    key(kbDown);
    TScreen::flush();
    EXPECT_EQ(list->focused, 6);
}

// Scroll bars.

struct ScrollBarTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    TWindow* win = new TWindow(TRect(0, 0, 40, 14), "Bars", 0);
    // Standard bars created with sbHandleKeyboard respond to keys sent to the window, not only to
    // the bar.
    TScrollBar* v = win->standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* h = win->standardScrollBar(sbHorizontal | sbHandleKeyboard);

    ScrollBarTest() {
        TProgram::deskTop->insert(win);
        // Range 0 to 10. From the expected values, the fourth argument is the page step (3 for v,
        // 4 for h) and the fifth the arrow step.
        v->setParams(0, 0, 10, 3, 1);
        h->setParams(0, 0, 10, 4, 1);
    }
    void key(uint16_t k, uint16_t shift = 0) {
        TEvent e = TEvent::key(k, shift);
        // Keys go to the window, which passes them to both bars: Up/Down/PgUp/PgDn move v,
        // Left/Right/Home/End move h.
        win->handleEvent(e);
    }
};

TEST_F(ScrollBarTest, KeyboardStepsAndClamps) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        int vValue;
        int hValue;
    };
    const Case cases[] = {
        {"Down and Right step by one", {kbDown, kbRight}, 1, 1},
        {"PgDn and Ctrl-Right step by a page", {kbPgDn, kbCtrlRight}, 3, 4},
        {"Ctrl-PgDn and End go to the maximum", {kbCtrlPgDn, kbEnd}, 10, 10},
        {"steps stop at the maximum", {kbCtrlPgDn, kbDown, kbPgDn, kbEnd, kbRight}, 10, 10},
        {"Ctrl-PgUp and Home go to the minimum", {kbPgDn, kbCtrlPgUp, kbRight, kbHome}, 0, 0},
        {"steps stop at the minimum", {kbUp, kbPgUp, kbLeft, kbCtrlLeft}, 0, 0},
    };
    // Each case starts at 0 on both bars, so the expected values are absolute. Steps past either
    // end stop at 0 or 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v->setValue(0);
        h->setValue(0);
        for (uint16_t k : c.keys)
            key(k);
        EXPECT_EQ(v->value, c.vValue);
        EXPECT_EQ(h->value, c.hValue);
    }
    // A hidden bar leaves the keys alone.
    v->hide();
    TEvent e = TEvent::key(kbDown);
    win->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(v->value, 0);
}

TEST_F(ScrollBarTest, ParamsAreClamped) {
    struct Case {
        int value, min, max;
        int expValue, expMin, expMax;
    };
    // Value is clamped into min..max, and a max below min is raised to min: {5, 8, 3} gives min 8,
    // max 8 and value 8.
    const Case cases[] = {
        {-5, 0, 10, 0, 0, 10}, {99, 0, 10, 10, 0, 10}, {5, 8, 3, 8, 8, 8}, {4, 2, 6, 4, 2, 6}};
    for (const auto& c : cases) {
        v->setParams(c.value, c.min, c.max, 1, 1);
        EXPECT_EQ(v->value, c.expValue);
        EXPECT_EQ(v->minVal, c.expMin);
        EXPECT_EQ(v->maxVal, c.expMax);
    }
}

TEST_F(ScrollBarTest, MouseOnArrowsPagesAndIndicator) {
    // The vertical bar has 12 cells: arrows at 0 and 11, the indicator at 1 for value 0.
    ASSERT_EQ(v->size.y, 12);
    struct Case {
        const char* name;
        int from, to; // rows of the press and the release
        int value;
    };
    // Rows are the bar's own cells. The down arrow steps 1. A press below the indicator pages by
    // 3. Dragging the indicator from row 1 to row 10 reaches the maximum, and to row 5 gives 4. A
    // release far outside the bar leaves the value at 0.
    const Case cases[] = {
        {"down arrow", 11, 11, 1},
        {"page below the indicator", 6, 6, 3},
        {"indicator dragged to the end", 1, 10, 10},
        {"indicator dragged halfway", 1, 5, 4},
        {"released far away leaves it", 1, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v->setValue(0);
        TPoint down = v->makeGlobal({0, c.from});
        TPoint up = v->makeGlobal({0, c.to});
        d.postMouse(evMouseDown, down);
        if (c.to != c.from) d.postMouse(evMouseMove, up);
        d.postMouse(evMouseUp, up, 0);
        d.postEvent(TEvent::command(cmQuit));
        app.run();
        EXPECT_EQ(v->value, c.value);
    }
    TScreen::flush();
    TPoint top = v->makeGlobal({0, 0});
    EXPECT_EQ(d.text(top.x, top.y, 1), "▲");
    EXPECT_EQ(d.text(top.x, top.y + 1, 1), "■");
    EXPECT_EQ(d.text(top.x, top.y + 2, 1), "▒");
    EXPECT_EQ(d.text(top.x, top.y + 11, 1), "▼");
}

TEST_F(ScrollBarTest, WheelOverTheFrameScrollsTheVerticalBar) {
    // Column 0 of the window is its left frame. A wheel there moves v by 3 and leaves h alone.
    TEvent e = TEvent::mouseEvent(evMouseWheel, win->makeGlobal({0, 5}), 0);
    e.mouse.wheel = mwDown;
    win->handleEvent(e);
    EXPECT_EQ(v->value, 3);
    EXPECT_EQ(h->value, 0);
}

// Draws its delta, to show that it redraws when a bar moves.
class DeltaView : public TScroller {
  public:
    using TScroller::TScroller;
    // Fills the row with blanks then writes delta as "x,y". writeLine repeats that one buffer on
    // every row of the view.
    void draw() override {
        TDrawBuffer b;
        b.moveChar(0, ' ', static_cast<uint8_t>(getColor(1)), size.x);
        b.moveStr(0, std::to_string(delta.x) + "," + std::to_string(delta.y),
                  static_cast<uint8_t>(getColor(1)));
        writeLine(0, 0, size.x, size.y, b);
    }
};

TEST_F(ScrollBarTest, ScrollerFollowsItsBars) {
    auto* s = new DeltaView(TRect(1, 1, 39, 13), h, v);
    win->insert(s);
    // A 38 by 12 view under a 50 by 100 limit: the bar's max is 100 - 12 = 88 and its page step
    // 11, one less than the height.
    s->setLimit(50, 100);
    EXPECT_EQ(v->maxVal, 88);
    EXPECT_EQ(v->pgStep, 11);
    s->setCursor(5, 5);

    // Setting the bar moves delta to 7, and the cursor moves the opposite way, 5 - 7 = -2, keeping
    // its place in the content.
    v->setValue(7);
    EXPECT_EQ(s->delta.y, 7);
    EXPECT_EQ(s->cursor.y, -2); // the cursor stays on its spot of the area
    // scrollTo clamps y to 88, the most the limit allows.
    s->scrollTo(3, 500);
    EXPECT_EQ(s->delta.x, 3);
    EXPECT_EQ(s->delta.y, 88);
    TEvent wheel = TEvent::mouseEvent(evMouseWheel, s->makeGlobal({2, 2}), 0);
    wheel.mouse.wheel = mwUp;
    // A wheel step up from 88 moves 3, to 85, and the redrawn view shows the new delta.
    win->handleEvent(wheel);
    EXPECT_EQ(s->delta.y, 85);
    TScreen::flush();
    TPoint at = s->makeGlobal({0, 0});
    EXPECT_EQ(d.text(at.x, at.y, 5), "3,85 ");

    // A smaller limit pulls delta back.
    s->setLimit(10, 20);
    EXPECT_EQ(s->delta.y, 8);
    EXPECT_EQ(s->delta.x, 0);
}

TEST(ScrollerAlone, ScrollsWithoutBarsWithinItsLimit) {
    THeadlessDriver::install(80, 25);
    TScroller s(TRect(0, 0, 10, 5), nullptr, nullptr);
    // A 10 by 5 view under a 30 by 8 limit allows x up to 20 and y up to 3. So 100 clamps to 20
    // and -4 to 0.
    s.setLimit(30, 8);
    s.scrollTo(100, -4);
    EXPECT_EQ(s.delta.x, 20);
    EXPECT_EQ(s.delta.y, 0);
    s.scrollTo(4, 2);
    EXPECT_EQ(s.delta.y, 2);
    TEvent wheel = TEvent::mouseEvent(evMouseWheel, {1, 1}, 0);
    wheel.mouse.wheel = mwDown;
    // Without bars the wheel still scrolls: y goes from 2 to 3, which is also the limit of 8 minus
    // 5 rows.
    s.handleEvent(wheel);
    EXPECT_EQ(s.delta.y, 3);
}

} // namespace
