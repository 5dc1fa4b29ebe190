// The view tree: colour mapping, event routing, modal runs, data transfer and clipped drawing.
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/Keys.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Passes null for all three TProgInit arguments. The tests still use app->deskTop and
// TProgram::deskTop, so the resize and Tab checks below rely on a desktop being present.
struct App : TApplication {
    App() : TProgInit(nullptr, nullptr, nullptr) {}
};

class CoreTest : public ::testing::Test {
  protected:
    // Every test gets a fresh 80x25 headless screen and a new App. TearDown destroys the App
    // before the next test installs its driver again.
    void SetUp() override {
        drv = &THeadlessDriver::install(80, 25);
        app = std::make_unique<App>();
    }
    void TearDown() override { app.reset(); }
    THeadlessDriver* drv = nullptr;
    std::unique_ptr<App> app;
};

// A view with a palette of its own that fills itself with one character.
struct Filler : TView {
    // The pal bytes become the view's own palette. With the default empty palette, getColor(1)
    // reaches past its end; the clipping test below checks only characters and the shadow
    // attribute, so that colour is never examined.
    Filler(TRect r, char32_t c, std::string pal = {})
        : TView(r), ch(c), palette(pal.data(), pal.size()) {}
    void draw() override {
        TDrawBuffer b;
        // The width is filled with spaces in colour 1, then each cell's character is replaced
        // while its attribute is kept. writeLine repeats this one buffer line over all size.y
        // rows.
        b.moveChar(0, ' ', static_cast<uint8_t>(getColor(1)), size.x);
        for (int i = 0; i < size.x; ++i)
            b.putChar(i, ch);
        writeLine(0, 0, size.x, size.y, b);
    }
    TPalette& getPalette() const override { return palette; }
    char32_t ch;
    // mutable because getPalette is const yet must return a non-const reference.
    mutable TPalette palette;
};

struct PaletteGroup : TGroup {
    PaletteGroup(TRect r, std::string pal) : TGroup(r), palette(pal.data(), pal.size()) {}
    TPalette& getPalette() const override { return palette; }
    mutable TPalette palette;
};

TEST_F(CoreTest, ColourIndexMapsThroughEveryOwnerToTheApplicationPalette) {
    // The group's palette has two entries (5, 6) and the view's has one (2). That is why view
    // index 2 below falls off the view's palette.
    auto* g = new PaletteGroup(TRect(0, 1, 10, 5), std::string("\x05\x06", 2));
    auto* v = new Filler(TRect(0, 0, 3, 1), U'x', std::string("\x02", 1));
    g->insert(v);
    app->insert(g);
    // view 1 -> group 2 -> group entry 6 -> application colour entry 6 (0x28).
    EXPECT_EQ(v->mapColor(1), 0x28);
    // Past the end of a palette gives the error attribute.
    EXPECT_EQ(v->mapColor(2), errorAttr);
    // The group sits at y=1 in the app, so the view's (0,0) lands on screen cell (0,1).
    TScreen::flush();
    EXPECT_EQ(drv->attr(0, 1), 0x28);
    EXPECT_EQ(drv->text(0, 1, 3), "xxx");
}

TEST_F(CoreTest, DrawingIsClippedToOwnersAndHiddenBehindViewsInFront) {
    auto* g = new TGroup(TRect(10, 5, 20, 8));
    // The view spans x -5..30 inside a group that is only 10 wide. Clipping keeps group columns
    // 0..9, which are screen columns 10..19 on rows 5..7.
    auto* wide = new Filler(TRect(-5, 0, 30, 3), U'a');
    g->insert(wide);
    app->insert(g);
    // In app coordinates the front view covers screen cells (12,6) and (13,6). Drawing wide
    // afterwards must leave those cells showing 'b', giving "aabbaaaaaa".
    auto* front = new Filler(TRect(12, 6, 14, 7), U'b');
    front->state |= sfShadow;
    app->insert(front);
    wide->drawView();
    TScreen::flush();
    EXPECT_EQ(drv->text(10, 5, 10), "aaaaaaaaaa");
    EXPECT_NE(drv->charAt(9, 5), U'a');
    EXPECT_NE(drv->charAt(20, 5), U'a');
    EXPECT_EQ(drv->text(10, 6, 10), "aabbaaaaaa");
    // The shadow of the front view darkens what lies behind it, right and below.
    EXPECT_EQ(drv->attr(14, 7), shadowAttr);
    EXPECT_EQ(drv->charAt(14, 7), U'a');
}

struct Recorder : TView {
    Recorder(TRect r, std::vector<std::string>& l, std::string n, uint16_t opts, bool eat)
        : TView(r), log(l), name(std::move(n)), eats(eat) {
        options |= opts;
    }
    // The base handler runs first, then only key-downs are logged. When eats is set the event is
    // cleared, so any later routing phase sees evNothing and logs nothing.
    void handleEvent(TEvent& e) override {
        TView::handleEvent(e);
        if (e.what == evKeyDown) {
            log.push_back(name);
            if (eats) clearEvent(e);
        }
    }
    std::vector<std::string>& log;
    std::string name;
    bool eats;
};

// The views are inserted as post, focused, pre, yet the log reads pre, focused, post. The phases
// do not follow insertion order. Only "focused" is selectable, so it becomes current.
TEST_F(CoreTest, KeysGoToPreProcessThenFocusedThenPostProcessViews) {
    std::vector<std::string> log;
    TGroup g(TRect(0, 0, 10, 10));
    g.insert(new Recorder(TRect(0, 0, 1, 1), log, "post", ofPostProcess, false));
    g.insert(new Recorder(TRect(0, 1, 1, 2), log, "focused", ofSelectable, false));
    g.insert(new Recorder(TRect(0, 2, 1, 3), log, "pre", ofPreProcess, false));
    TEvent e = TEvent::key(kbF2);
    g.handleEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"pre", "focused", "post"}));

    // A view that takes the event ends the routing.
    log.clear();
    // No pre-process view here. The focused recorder eats the key, so the post-process recorder
    // never logs.
    TGroup g2(TRect(0, 0, 10, 10));
    g2.insert(new Recorder(TRect(0, 0, 1, 1), log, "post", ofPostProcess, false));
    g2.insert(new Recorder(TRect(0, 1, 1, 2), log, "focused", ofSelectable, true));
    e = TEvent::key(kbF2);
    g2.handleEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"focused"}));
    EXPECT_EQ(e.what, evNothing);
}

struct Ender : TView {
    explicit Ender(TRect r) : TView(r) { options |= ofSelectable; }
    void handleEvent(TEvent& e) override {
        TView::handleEvent(e);
        // Only 'x' ends the run. The 'a' posted before it reaches this handler and is ignored.
        if (e.what == evKeyDown && e.keyDown.charScan.charCode == 'x') {
            endModal(42);
            clearEvent(e);
        }
    }
};

TEST_F(CoreTest, ModalRunEndsWithTheCodeGivenToEndModal) {
    auto* g = new TGroup(TRect(5, 5, 20, 10));
    g->insert(new Ender(TRect(0, 0, 5, 1)));
    // Input is queued before execView starts, so the modal loop reads "a" and then "x" and returns
    // 42.
    drv->postText("ax");
    EXPECT_EQ(app->execView(g), 42);
    EXPECT_EQ(g->owner, nullptr); // taken out again after the run
    delete g;

    // A command put into the queue reaches the modal view before any input.
    auto* g2 = new TGroup(TRect(5, 5, 20, 10));
    g2->insert(new Ender(TRect(0, 0, 5, 1)));
    // This event goes through app->putEvent rather than the driver. The run still ends with 42, so
    // a queued event is read during the run.
    TEvent e = TEvent::key(keyCodeOfChar('x'));
    app->putEvent(e);
    EXPECT_EQ(app->execView(g2), 42);
    delete g2;
}

struct DataView : TView {
    DataView(TRect r, std::string bytes) : TView(r), data(std::move(bytes)) {}
    // The size is cut to 16 bits. setData copies data.size() bytes, so a view's record length
    // stays the length of its construction string.
    uint16_t dataSize() override { return static_cast<uint16_t>(data.size()); }
    void getData(void* rec) override { std::memcpy(rec, data.data(), data.size()); }
    void setData(void* rec) override { data.assign(static_cast<char*>(rec), data.size()); }
    std::string data;
};

TEST_F(CoreTest, DataMovesOverChildrenInInsertionOrder) {
    TGroup g(TRect(0, 0, 10, 10));
    auto* a = new DataView(TRect(0, 0, 1, 1), "ab");
    auto* b = new DataView(TRect(0, 1, 1, 2), "cde");
    g.insert(a);
    g.insert(b);
    // The sizes are 2 + 3. The group lays its children's records end to end in insertion order:
    // "ab" then "cde".
    ASSERT_EQ(g.dataSize(), 5);
    char rec[5];
    g.getData(rec);
    EXPECT_EQ(std::string(rec, 5), "abcde");
    // setData takes void*. DataView::setData only reads the buffer, splitting it as "vw" and "xyz"
    // by each child's dataSize.
    g.setData(const_cast<char*>("vwxyz"));
    EXPECT_EQ(a->data, "vw");
    EXPECT_EQ(b->data, "xyz");
}

TEST_F(CoreTest, TabOrderFollowsInsertionOrder) {
    TGroup g(TRect(0, 0, 10, 10));
    std::vector<std::string> log;
    auto* first = new Recorder(TRect(0, 0, 1, 1), log, "1", ofSelectable, false);
    auto* second = new Recorder(TRect(0, 1, 1, 2), log, "2", ofSelectable, false);
    auto* third = new Recorder(TRect(0, 2, 1, 3), log, "3", ofSelectable, false);
    g.insert(first);
    g.insert(second);
    g.insert(third);
    EXPECT_EQ(g.current, third); // the last inserted selectable view, as the framework does
    // From third, the next selectable view wraps round to first. The true argument at the end
    // steps backwards, from second to first.
    g.selectNext(false);
    EXPECT_EQ(g.current, first);
    g.selectNext(false);
    EXPECT_EQ(g.current, second);
    g.selectNext(true);
    EXPECT_EQ(g.current, first);
}

TEST_F(CoreTest, TabAndShiftTabPassOverADisabledView) {
    auto* dlg = new TDialog(TRect(0, 0, 20, 10), "Tabs");
    std::vector<std::string> log;
    auto* first = new Recorder(TRect(1, 1, 2, 2), log, "1", ofSelectable, false);
    auto* disabled = new Recorder(TRect(1, 2, 2, 3), log, "2", ofSelectable, false);
    auto* last = new Recorder(TRect(1, 3, 2, 4), log, "3", ofSelectable, false);
    dlg->insert(first);
    dlg->insert(disabled);
    dlg->insert(last);
    // The view is disabled after insertion. It keeps ofSelectable, so only its disabled state
    // makes Tab pass over it.
    disabled->setState(sfDisabled, true);
    TProgram::deskTop->insert(dlg);
    struct Case {
        TView* from;
        uint16_t key;
        TView* to;
    } cases[] = {{first, kbTab, last}, {last, kbShiftTab, first}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key == kbTab ? "Tab" : "Shift-Tab");
        // Each case selects its own start view, so the result does not depend on where the
        // previous case left the focus.
        c.from->select();
        TEvent e = TEvent::key(c.key);
        dlg->handleEvent(e);
        EXPECT_EQ(dlg->current, c.to);
    }
}

TEST_F(CoreTest, ResizeToATinyScreenAndBackKeepsTheTreeSound) {
    auto* v = new Filler(TRect(70, 20, 80, 24), U'z');
    // gfGrowAll moves every edge with the owner's growth. Width 80 → 100 adds 20, so origin.x goes
    // 70 → 90.
    v->growMode = gfGrowAll;
    app->deskTop->insert(v);
    // The screen becomes smaller than the view's own position. The following getEvent is what
    // applies the new size to the tree.
    drv->resizeTo(20, 5);
    TEvent e;
    app->getEvent(e);
    EXPECT_EQ(TScreen::screenWidth, 20);
    EXPECT_EQ(app->size.x, 20);
    drv->resizeTo(100, 30);
    app->getEvent(e);
    // The desktop is two rows shorter than the 30-row screen.
    EXPECT_EQ(app->deskTop->size.y, 28);
    EXPECT_EQ(v->origin.x, 90);
}

TEST_F(CoreTest, AResizeWhileAModalDialogRunsKeepsItWorking) {
    // Smaller than the dialog, then larger than the screen it was made on; the dialog still
    // draws (clipped) and still ends with Esc.
    drv->stages({[](THeadlessDriver& d) { d.resizeTo(30, 8); },
                 [](THeadlessDriver& d) { d.resizeTo(120, 40); },
                 [](THeadlessDriver& d) {
                     // The desktop reaches the new bottom; the dialog is still on the screen.
                     EXPECT_NE(d.rowText(38).find_first_not_of(' '), std::string::npos);
                     // All 40 rows are searched because the test does not pin where the dialog
                     // sits after the resizes.
                     std::string all;
                     for (int y = 0; y < 40; ++y)
                         all += d.rowText(y);
                     EXPECT_NE(all.find("Still here"), std::string::npos);
                     d.postKey(kbEsc);
                 }});
    // The box has only an OK button, yet the Esc posted by the last stage ends it with cmCancel.
    EXPECT_EQ(messageBox("Still here", mfInformation | mfOKButton), cmCancel);
    // The screen keeps the last size set during the run.
    EXPECT_EQ(TScreen::screenWidth, 120);
}

} // namespace
