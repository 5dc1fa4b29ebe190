/*
 * Tests the status line: StatusApp builds one with definitions for contexts 0..99, 100..199 and
 * 300 alone, with a hint for contexts 100..199, and records the commands it receives. SetUp puts a
 * selectable view on the desktop and focuses it, so rowAt can choose the current definition by
 * setting that view's helpCtx, letting the program idle and flushing the screen. The tests check
 * the row's text and colours, how keys turn into commands, and the highlight shown while a mouse
 * button is held.
 */
#include "ui/StatusLine.h"
#include "ui/DeskTop.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
constexpr uint16_t cmLeave = 200, cmSave = 201, cmMenuKey = 202, cmHelpKey = 203;

class HintedStatusLine : public TStatusLine {
  public:
    using TStatusLine::TStatusLine;
    std::string hint(uint16_t ctx) override {
        // Contexts outside 100..199 get no hint text.
        return ctx >= 100 && ctx < 200 ? "Hint " + std::to_string(ctx) : "";
    }
};

class StatusApp : public TApplication {
  public:
    StatusApp() : TProgInit(&StatusApp::makeStatusLine, nullptr, nullptr) {}

    static TStatusLine* makeStatusLine(TRect r) {
        r.a.y = r.b.y - 1;
        // Items after a TStatusDef belong to it until the next one. The F10 item has no text: it
        // binds the key but takes no room on the row.
        return new HintedStatusLine(
            r, *new TStatusDef(0, 99) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmLeave) +
                   *new TStatusItem(nullptr, kbF10, cmMenuKey) +
                   *new TStatusItem("~F2~ Save", kbF2, cmSave) + *new TStatusDef(100, 199) +
                   *new TStatusItem("~F1~ Help", kbF1, cmHelpKey) + *new TStatusDef(300, 300));
    }

    void handleEvent(TEvent& e) override {
        TApplication::handleEvent(e);
        // Commands of at least cmLeave are recorded and consumed.
        if (e.what == evCommand && e.message.command >= cmLeave) {
            received.push_back(e.message.command);
            clearEvent(e);
        }
    }

    std::vector<uint16_t> received;
};

class StatusLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TView::getCommands(savedCommands);
        app = std::make_unique<StatusApp>();
        // The status line follows the focused view's help context, so tests change the context by
        // changing this view's helpCtx.
        focused = new TView(TRect(0, 0, 10, 5));
        focused->options |= ofSelectable;
        TProgram::deskTop->insert(focused);
        focused->select();
    }
    void TearDown() override {
        d.onEmpty = nullptr;
        app.reset();
        TView::setCommands(savedCommands);
        TView::commandSetChanged = false;
    }

    // The status line row as the program shows it once idle with the given help context.
    std::string rowAt(uint16_t ctx) {
        focused->helpCtx = ctx;
        // idle lets the status line pick the definition for the new context, and flush copies the
        // screen to the driver.
        app->idle();
        TScreen::flush();
        std::string row = d.rowText(24);
        // Trailing blanks are cut. An all-blank row gives npos, and npos + 1 wraps to 0, so the
        // whole row is erased and "" is returned.
        return row.erase(row.find_last_not_of(' ') + 1);
    }

    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    std::unique_ptr<StatusApp> app;
    TView* focused = nullptr;
    TCommandSet savedCommands;
};

TEST_F(StatusLineTest, ShowsTheDefinitionWhoseRangeHoldsTheFocusedContext) {
    struct Case {
        uint16_t ctx;
        std::string row;
    };
    const Case cases[] = {
        {5, " Alt-X Exit  F2 Save"},  // the item without text takes no room
        {150, " F1 Help │ Hint 150"}, // the hint after the items
        {99, " Alt-X Exit  F2 Save"}, // range bounds are inclusive
        {250, ""},                    // no definition holds it
        {300, ""},                    // a definition without items
        {100, " F1 Help │ Hint 100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowAt(c.ctx), c.row) << "context " << c.ctx;
}

TEST_F(StatusLineTest, ColoursComeFromTheApplicationPalette) {
    rowAt(5);
    EXPECT_EQ(d.attr(0, 24), 0x70);
    EXPECT_EQ(d.attr(1, 24), 0x74); // "Alt-X" highlighted
    EXPECT_EQ(d.attr(7, 24), 0x70);
    EXPECT_EQ(d.attr(14, 24), 0x74); // "F2"
    EXPECT_EQ(d.attr(79, 24), 0x70);
    // A disabled command greys its item once the program has seen the change.
    TView::disableCommand(cmSave);
    rowAt(5);
    // Both the shortcut "F2" at column 14 and "Save" at column 17 turn grey, while Alt-X keeps its
    // highlight.
    EXPECT_EQ(d.attr(14, 24), 0x78);
    EXPECT_EQ(d.attr(17, 24), 0x78);
    EXPECT_EQ(d.attr(1, 24), 0x74);
}

TEST_F(StatusLineTest, KeysOfTheCurrentItemsBecomeCommands) {
    rowAt(5);
    // Disabled after the first rowAt, so F2's item is still shown while its key must not fire.
    TView::disableCommand(cmSave);
    struct Case {
        uint16_t key;
        uint16_t command; // 0: the key stays a key
    };
    const Case cases[] = {
        {kbAltX, cmLeave},
        {kbF10, cmMenuKey}, // item without text
        {kbF2, 0},          // command disabled
        {kbF1, 0},          // item of another definition
    };
    for (const Case& c : cases) {
        TEvent e = TEvent::key(c.key);
        // The status line handles the key by itself, without the application, so the event shows
        // whether the line turned the key into a command.
        static_cast<TView*>(TProgram::statusLine)->handleEvent(e);
        if (c.command) {
            EXPECT_EQ(e.what, evCommand) << std::hex << c.key;
            EXPECT_EQ(e.message.command, c.command);
        } else {
            EXPECT_EQ(e.what, evKeyDown) << std::hex << c.key;
        }
    }
}

TEST_F(StatusLineTest, ClickHighlightsTheItemWhileHeldAndSendsItsCommand) {
    rowAt(5);
    bool checkedHeld = false;
    // Posted before run, so the press is handled before the first empty-queue callback.
    d.postMouse(evMouseDown, {15, 24});
    d.onEmpty = [&](THeadlessDriver& drv) {
        if (!checkedHeld) {
            checkedHeld = true;
            // While the button is held, F2 Save shows the selected colours.
            EXPECT_EQ(drv.attr(14, 24), 0x24); // selected shortcut
            EXPECT_EQ(drv.attr(17, 24), 0x20); // selected text
            EXPECT_EQ(drv.attr(1, 24), 0x74);
            // Releasing over the same item sends cmSave; cmQuit then ends run.
            drv.postMouse(evMouseUp, {15, 24}, 0);
            drv.postEvent(TEvent::command(cmQuit));
        }
    };
    app->run();
    EXPECT_TRUE(checkedHeld);
    EXPECT_EQ(app->received, std::vector<uint16_t>{cmSave});
    TScreen::flush();
    // After the release the item is drawn with its plain shortcut colour again.
    EXPECT_EQ(d.attr(14, 24), 0x74);
}
} // namespace
