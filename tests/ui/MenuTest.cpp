/*
 * Tests the menu bar and its drop-down boxes by running a small application on the headless driver
 * and reading back the text and colour attribute of screen cells. MenuApp builds a bar with a File
 * and an Edit menu, Edit holding a nested one-item menu, and a status line whose hint names the
 * highlighted item's help context; it records each test command it receives. Each test hands run a
 * list of steps: a step posts keys or mouse events, and the next step checks the screen those
 * events produced. SetUp and TearDown save and restore the global command set, because tests
 * disable commands.
 */
#include "ui/Menu.h"
#include "ui/DeskTop.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/StatusLine.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
// handleEvent records only commands of at least cmNewPacket, so all five of these are recorded and
// consumed.
constexpr uint16_t cmNewPacket = 100, cmOpenPacket = 101, cmExitProgram = 102, cmCopyText = 103,
                   cmDeepItem = 104;
constexpr uint16_t hcNewPacket = 1002, hcOpenPacket = 1003;

class HintLine : public TStatusLine {
  public:
    using TStatusLine::TStatusLine;
    // Returns nothing for hcNoContext, so items without a help context leave the status line bare.
    std::string hint(uint16_t ctx) override {
        return ctx == hcNoContext ? "" : "hint " + std::to_string(ctx);
    }
};

class MenuApp : public TApplication {
  public:
    MenuApp() : TProgInit(&MenuApp::makeStatusLine, &MenuApp::makeMenuBar, nullptr) {}

    static TMenuBar* makeMenuBar(TRect r) {
        // The bar keeps only the top row of the rectangle it is given.
        r.b.y = r.a.y + 1;
        // A one-item menu reached through Edit's "More" item; its Alt-F3 hot key still fires with
        // no menu open.
        auto* deep = new TMenu(*new TMenuItem("~D~eep", cmDeepItem, kbAltF3));
        // Items after a TSubMenu belong to it until the next TSubMenu, so File holds New packet,
        // Open, a separator and Exit, and Edit holds Copy and More.
        return new TMenuBar(
            r, *new TSubMenu("~F~ile", kbAltF) +
                   *new TMenuItem("~N~ew packet...", cmNewPacket, kbF3, hcNewPacket, "F3") +
                   *new TMenuItem("~O~pen", cmOpenPacket, kbNoKey, hcOpenPacket) + newLine() +
                   *new TMenuItem("E~x~it", cmExitProgram, kbEsc, hcNoContext, "Esc") +
                   *new TSubMenu("~E~dit", kbAltE) +
                   *new TMenuItem("~C~opy", cmCopyText, kbCtrlIns, hcNoContext, "Ctrl-Ins") +
                   *new TMenuItem("~M~ore", kbNoKey, deep));
    }
    static TStatusLine* makeStatusLine(TRect r) {
        // The status line keeps only the bottom row, row 24 of 25.
        r.a.y = r.b.y - 1;
        // One definition without items covers every context, so the row shows only the hint.
        return new HintLine(r, *new TStatusDef(0, 0xFFFF));
    }

    void handleEvent(TEvent& e) override {
        // The base class runs first, so menu choices and hot keys have already become commands;
        // clearEvent then stops them going further.
        TApplication::handleEvent(e);
        if (e.what == evCommand && e.message.command >= cmNewPacket) {
            received.push_back(e.message.command);
            clearEvent(e);
        }
    }

    // Test commands in the order they arrived.
    std::vector<uint16_t> received;
};

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tests disable commands globally; TearDown restores this set and clears commandSetChanged
        // so the next test starts unchanged.
        TView::getCommands(savedCommands);
        app = std::make_unique<MenuApp>();
    }
    void TearDown() override {
        // Cleared before the application goes, so no callback that refers to a finished run's
        // locals outlives it.
        d.onEmpty = nullptr;
        app.reset();
        TView::setCommands(savedCommands);
        TView::commandSetChanged = false;
    }

    // Runs the program; each step runs once the events posted so far are used up and the program
    // has been idle (so the screen and the status line are up to date), then the program quits.
    void run(std::vector<std::function<void()>> steps) {
        size_t next = 0;
        bool idled = false;
        bool quitting = false;
        // The first empty-queue call after a step only sets idled, so the program gets one idle
        // pass to redraw before the next step runs. With two steps A and B: empty sets idled,
        // empty runs A, A's events are handled, empty sets idled, empty runs B, and so on until
        // the queue empties twice more and cmQuit is posted. quitting stops cmQuit being posted
        // twice.
        d.onEmpty = [&](THeadlessDriver& drv) {
            if (!idled) {
                idled = true;
                return;
            }
            idled = false;
            if (next < steps.size()) {
                steps[next++]();
            } else if (!quitting) {
                quitting = true;
                drv.postEvent(TEvent::command(cmQuit));
            }
        };
        app->run();
        d.onEmpty = nullptr;
        // Fails if the program quit before every step had run.
        EXPECT_EQ(next, steps.size());
    }

    // The bar is row 0; a box's top corner appears on row 1 only while a drop-down box is open.
    bool boxShown() const { return d.rowText(1).find("┌") != std::string::npos; }

    // A member initialiser, so the driver exists before SetUp builds the application.
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    std::unique_ptr<MenuApp> app;
    TCommandSet savedCommands;
};

TEST_F(MenuTest, BarShowsNamesWithShortcutLettersAndAltOpensBox) {
    run({[&] {
             EXPECT_EQ(d.text(0, 0, 13), "  File  Edit ");
             // 0x70 is the plain bar colour and 0x74 the shortcut letter's.
             EXPECT_EQ(d.attr(1, 0), 0x70);
             EXPECT_EQ(d.attr(2, 0), 0x74); // 'F'
             EXPECT_EQ(d.attr(3, 0), 0x70);
             EXPECT_FALSE(boxShown());
             d.postKey(kbAltF);
         },
         [&] {
             // Selected " File " on the bar, and the box under it with the first item current.
             EXPECT_EQ(d.attr(1, 0), 0x20);
             // The selected bar item uses 0x20, and 0x24 for its shortcut letter.
             EXPECT_EQ(d.attr(2, 0), 0x24);
             // The box is 23 columns wide from column 0, with a blank margin each side, and the
             // separator row joins the frame.
             const char* box[] = {" ┌───────────────────┐ ", " │ New packet...  F3 │ ",
                                  " │ Open              │ ", " ├───────────────────┤ ",
                                  " │ Exit          Esc │ ", " └───────────────────┘ "};
             for (int y = 1; y <= 6; ++y)
                 EXPECT_EQ(d.text(0, y, 23), box[y - 1]) << y;
             EXPECT_EQ(d.attr(3, 2), 0x24); // 'N' selected shortcut
             EXPECT_EQ(d.attr(4, 2), 0x20); // selected text
             EXPECT_EQ(d.attr(3, 3), 0x74); // 'O' shortcut
             EXPECT_EQ(d.attr(1, 2), 0x70); // frame
             // The shadow falls just right of the box.
             EXPECT_EQ(d.attr(23, 3), shadowAttr);
             // The status line follows the highlighted item.
             EXPECT_NE(d.rowText(24).find("hint 1002"), std::string::npos);
             d.postKey(kbDown);
         },
         [&] {
             EXPECT_EQ(d.attr(4, 3), 0x20);
             EXPECT_NE(d.rowText(24).find("hint 1003"), std::string::npos);
             // Enter chooses Open; the box closes and cmOpenPacket is recorded.
             d.postKey(kbEnter);
         },
         [&] { EXPECT_FALSE(boxShown()); }});
    EXPECT_EQ(app->received, std::vector<uint16_t>{cmOpenPacket});
}

TEST_F(MenuTest, F10OpensTheFirstMenuEscClosesAll) {
    run({[&] { d.postKey(kbF10); },
         [&] {
             // F10 selects the first bar item and opens its box.
             EXPECT_EQ(d.attr(1, 0), 0x20);
             EXPECT_NE(d.rowText(2).find("New packet"), std::string::npos);
             d.postKey(kbEsc);
         },
         [&] {
             EXPECT_FALSE(boxShown());
             EXPECT_EQ(d.attr(1, 0), 0x70);
             // With no item highlighted, the hint is empty.
             EXPECT_EQ(d.rowText(24).find("hint"), std::string::npos);
         }});
    // Esc closed the menu: the Exit item's hot key did not fire.
    EXPECT_TRUE(app->received.empty());
}

TEST_F(MenuTest, KeysChooseItemsOfAnOpenMenu) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        uint16_t command;
    };
    // "End passes the separator back": End goes to Exit, then Up skips the separator and lands on
    // Open. "Up wraps": Up from New packet lands on Exit.
    const Case cases[] = {
        {"Down, Enter", {kbAltF, kbDown, kbEnter}, cmOpenPacket},
        {"letter", {kbAltF, keyCodeOfChar('o')}, cmOpenPacket},
        {"Alt+letter of the box", {kbAltF, kbAltO}, cmOpenPacket},
        {"End passes the separator back", {kbAltF, kbEnd, kbUp, kbEnter}, cmOpenPacket},
        {"Up wraps", {kbF10, kbUp, kbEnter}, cmExitProgram},
        {"Right to the next menu", {kbAltF, kbRight, kbEnter}, cmCopyText},
        {"Alt+letter of another menu", {kbAltF, kbAltE, kbEnter}, cmCopyText},
        {"nested box", {kbAltE, keyCodeOfChar('m'), kbEnter}, cmDeepItem},
        {"hot key in an open box", {kbAltE, kbF3}, cmNewPacket},
    };
    for (const Case& c : cases) {
        // A new application for each case, so the recorded commands and each box's last current
        // item start afresh.
        app = std::make_unique<MenuApp>();
        run({[&] {
                 // All of a case's keys are handled in one stretch; the next step only checks that
                 // the box has closed.
                 for (uint16_t k : c.keys)
                     d.postKey(k);
             },
             [&] { EXPECT_FALSE(boxShown()) << c.what; }});
        EXPECT_EQ(app->received, std::vector<uint16_t>{c.command}) << c.what;
    }
}

TEST_F(MenuTest, EscInANestedBoxGoesBackToItsParentBox) {
    run({[&] {
             d.postKey(kbAltE);
             d.postKey(keyCodeOfChar('m'));
         },
         [&] {
             // The sub-menu box opens under its item, over the parent box's bottom edge.
             EXPECT_EQ(d.text(6, 3, 19), " │ More         ► │");
             // The nested box starts at column 8 and is drawn over the parent box's bottom border.
             EXPECT_EQ(d.text(6, 4, 19), " └ ┌──────┐ ──────┘");
             EXPECT_EQ(d.text(8, 5, 10), " │ Deep │ ");
             d.postKey(kbEsc);
         },
         [&] {
             // The first Esc closed only the nested box; Edit's box is still open.
             EXPECT_EQ(d.rowText(5).find("Deep"), std::string::npos);
             EXPECT_NE(d.rowText(2).find("Copy"), std::string::npos);
             d.postKey(kbEsc);
         },
         [&] { EXPECT_FALSE(boxShown()); }});
    EXPECT_TRUE(app->received.empty());
}

TEST_F(MenuTest, HotKeysSendEnabledCommandsWithNoMenuOpen) {
    run({[&] {
             d.postKey(kbF3);
             // Esc is Exit's hot key, so with no menu open it sends cmExitProgram.
             d.postKey(kbAltF3); // inside a nested sub-menu
             d.postKey(kbEsc);
             d.postKey(kbCtrlIns);
         },
         [&] {
             EXPECT_FALSE(boxShown());
             // Disabled commands ignore their hot keys, so only Alt-F3 is recorded from this
             // second batch.
             TView::disableCommand(cmNewPacket);
             TView::disableCommand(cmCopyText);
             d.postKey(kbF3);
             d.postKey(kbCtrlIns);
             d.postKey(kbAltF3);
         }});
    EXPECT_EQ(app->received, (std::vector<uint16_t>{cmNewPacket, cmDeepItem, cmExitProgram,
                                                    cmCopyText, cmDeepItem}));
}

TEST_F(MenuTest, DisabledItemIsGreyAndCannotBeChosen) {
    run({[&] {
             TView::disableCommand(cmNewPacket);
             d.postKey(kbAltF);
         },
         [&] {
             // The current item, being disabled, uses 0x28 in place of the selected colours.
             EXPECT_EQ(d.attr(3, 2), 0x28); // current and disabled
             EXPECT_EQ(d.attr(4, 2), 0x28);
             // Neither Enter nor the item's letter chooses a disabled item; the box stays open.
             d.postKey(kbEnter);
             d.postKey(keyCodeOfChar('n'));
         },
         [&] {
             EXPECT_TRUE(boxShown());
             d.postKey(kbDown);
         },
         [&] {
             EXPECT_EQ(d.attr(4, 2), 0x78); // disabled
             EXPECT_EQ(d.attr(3, 3), 0x24);
             d.postKey(kbEsc);
             // F3 does nothing while its command is disabled.
             d.postKey(kbF3);
         },
         [&] {
             TView::enableCommand(cmNewPacket);
             d.postKey(kbAltF);
         },
         [&] {
             // The box comes back on the item used last.
             EXPECT_EQ(d.attr(4, 3), 0x20);
             EXPECT_EQ(d.attr(3, 2), 0x74);
             // New packet is enabled again, so Up then Enter chooses it: the only command
             // recorded.
             d.postKey(kbUp);
             d.postKey(kbEnter);
         }});
    EXPECT_EQ(app->received, std::vector<uint16_t>{cmNewPacket});
}

TEST_F(MenuTest, MouseOpensBoxesAndChoosesItems) {
    run({[&] {
             // A press and release at x 8 opens Edit.
             d.postClick({8, 0});
         }, // " Edit " spans x 7..12
         [&] {
             EXPECT_NE(d.rowText(2).find("Copy"), std::string::npos);
             EXPECT_EQ(d.attr(7, 0), 0x20);
             d.postClick({2, 0}); // another bar item switches boxes
         },
         [&] {
             EXPECT_NE(d.rowText(2).find("New packet"), std::string::npos);
             // A click outside the bar and box closes the menu without a command.
             d.postClick({40, 12}); // outside closes the menu
         },
         [&] {
             EXPECT_FALSE(boxShown());
             d.postClick({2, 0});
         },
         [&] {
             // Row 3, column 6 lies on Open in File's box.
             d.postClick({6, 3});
         }});
    EXPECT_EQ(app->received, std::vector<uint16_t>{cmOpenPacket});
}

TEST_F(MenuTest, DraggingFromTheBarChoosesOnRelease) {
    run({[&] {
             // Pressing on File opens its box; the moves carry the highlight down to New packet
             // and then Open.
             d.postMouse(evMouseDown, {2, 0});
             d.postMouse(evMouseMove, {5, 2});
             d.postMouse(evMouseMove, {5, 3});
         },
         [&] {
             EXPECT_EQ(d.attr(4, 3), 0x20); // "Open" follows the mouse
             // Releasing with no button held chooses the item under the mouse.
             d.postMouse(evMouseUp, {5, 3}, 0);
         }});
    EXPECT_EQ(app->received, std::vector<uint16_t>{cmOpenPacket});
}
} // namespace
