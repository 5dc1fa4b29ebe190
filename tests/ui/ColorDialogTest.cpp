#include "ui/ColorDialog.h"
#include "ui/ColorDisplay.h"
#include "ui/ColorLists.h"
#include "ui/ColorSelector.h"
#include "ui/DeskTop.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TColorGroup* testGroups() {
    return &(*new TColorGroup("Desktop") + *new TColorItem("Color", 1) + *new TColorGroup("Menus") +
             *new TColorItem("Normal", 2) + *new TColorItem("Disabled", 3) +
             *new TColorItem("Shortcut", 4) + *new TColorItem("Selected", 5) +
             *new TColorGroup("Dialogs") + *new TColorItem("Frame", 0x21) +
             *new TColorItem("Text", 0x25));
}

struct ColorDialogTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    TDeskTop* desk = TProgram::deskTop;
    const std::string original = standardAppPalette(apColor);
    TPalette palette{original};

    ~ColorDialogTest() override { TProgram::appPalette = apColor; }

    TColorDialog* open() {
        auto* dlg = new TColorDialog(&palette, testGroups());
        desk->insert(dlg);
        return dlg;
    }
    // Screen position of a colour's swatch in a selector.
    static TPoint swatch(TView* selector, int color) {
        return selector->makeGlobal({(color % 4) * 3 + 1, color / 4});
    }
    std::string dataOf(TColorDialog* dlg) {
        std::string rec(dlg->dataSize(), '\0');
        dlg->getData(rec.data());
        return rec;
    }
};

TEST_F(ColorDialogTest, OkHandsBackExactlyTheEntryOfTheChosenItem) {
    TColorDialog* dlg = open();
    TScreen::flush();
    EXPECT_NE(d.rowText(dlg->origin.y + 1).find(" Colors "), std::string::npos);
    ASSERT_EQ(dlg->dataSize(), original.size());

    // Group 2 (Menus), item 3 (Shortcut: entry 4, 0x74 red on grey).
    d.postKey(kbDown);
    d.postKey(kbTab);
    d.postKey(kbDown);
    d.postKey(kbDown);
    d.postClick(swatch(dlg->forSel, 9)); // light blue foreground
    d.postKey(kbRight);                  // light green
    d.postKey(kbTab);                    // to the background selector
    d.postKey(kbLeft);                   // grey -> brown
    d.postKey(kbEnter);
    EXPECT_EQ(desk->execView(dlg), cmOK);

    EXPECT_EQ(dlg->itemList->getText(dlg->itemList->focused, 20), "Shortcut");
    std::string rec = dataOf(dlg);
    ASSERT_EQ(rec.size(), original.size());
    for (size_t i = 0; i < rec.size(); ++i) {
        if (i == 3)
            EXPECT_EQ(static_cast<uint8_t>(rec[i]), 0x6A);
        else
            EXPECT_EQ(rec[i], original[i]) << "entry " << i + 1;
    }
    // The sample shows the new attribute; the caller's palette is untouched until it copies.
    TScreen::flush();
    TPoint sample = dlg->display->makeGlobal({0, 0});
    EXPECT_EQ(d.text(sample.x, sample.y, 10), "Text Text ");
    EXPECT_EQ(d.attr(sample.x, sample.y), 0x6A);
    EXPECT_EQ(palette.bytes(), original);
    delete dlg;
}

TEST_F(ColorDialogTest, CancelLeavesTheCallersPaletteAsItWas) {
    struct Case {
        const char* name;
        std::function<void(TColorDialog*)> cancel;
    };
    const Case cases[] = {
        {"Esc", [this](TColorDialog*) { d.postKey(kbEsc); }},
        {"Cancel button",
         [this](TColorDialog*) {
             d.postClick(desk->makeGlobal({9 + 50, 2 + 15}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TColorDialog* dlg = open();
        ASSERT_EQ(dlg->getBounds(), TRect(9, 2, 70, 20)); // centred on the 80x23 desktop
        d.postClick(swatch(dlg->forSel, 14));
        c.cancel(dlg);
        EXPECT_EQ(desk->execView(dlg), cmCancel);
        EXPECT_EQ(palette.bytes(), original);
        // The dialog did change its own copy: entry 1 of the first item.
        EXPECT_EQ(static_cast<uint8_t>(dataOf(dlg)[0]), 0x7E);
        delete dlg;
    }
}

TEST_F(ColorDialogTest, SetDataReplacesThePaletteAndReloadsTheSelectors) {
    TColorDialog* dlg = open();
    std::string rec = original;
    for (char& c : rec)
        c = static_cast<char>(c ^ 0x11);
    rec[0] = '\x1E'; // the focused item: yellow on blue
    dlg->setData(rec.data());
    EXPECT_EQ(dataOf(dlg), rec);
    EXPECT_EQ(dlg->forSel->color, 0x0E);
    EXPECT_EQ(dlg->bakSel->color, 0x01);
    TScreen::flush();
    TPoint sample = dlg->display->makeGlobal({0, 1});
    EXPECT_EQ(d.attr(sample.x, sample.y), 0x1E);
    EXPECT_EQ(d.text(sample.x, sample.y, 5), "Text ");
    // The selection mark sits on the loaded colours.
    EXPECT_EQ(d.text(swatch(dlg->forSel, 14).x, swatch(dlg->forSel, 14).y, 1), "◘");
    EXPECT_EQ(d.text(swatch(dlg->bakSel, 1).x, swatch(dlg->bakSel, 1).y, 1), "◘");
    EXPECT_EQ(d.text(swatch(dlg->bakSel, 7).x, swatch(dlg->bakSel, 7).y, 1), "█");
    delete dlg;
}

TEST_F(ColorDialogTest, GroupsRememberTheirItemAndMonochromeOffersAttributes) {
    TProgram::appPalette = apMonochrome;
    TColorDialog* dlg = open();
    EXPECT_FALSE(dlg->forSel->getState(sfVisible));
    EXPECT_FALSE(dlg->bakSel->getState(sfVisible));
    ASSERT_TRUE(dlg->monoSel->getState(sfVisible));

    d.postKey(kbDown); // Menus
    d.postKey(kbTab);  // items
    d.postKey(kbDown); // Disabled (entry 3)
    d.postKey(kbShiftTab);
    d.postKey(kbDown); // Dialogs
    d.postKey(kbUp);   // back to Menus: Disabled again
    d.postKey(kbAltO); // the mono selector
    d.postKey(kbDown); // Normal -> ... one further
    d.postKey(kbEnter);
    EXPECT_EQ(desk->execView(dlg), cmOK);
    EXPECT_EQ(dlg->itemList->getText(dlg->itemList->focused, 20), "Disabled");
    std::string rec = dataOf(dlg);
    std::string expected = original;
    // Entry 3 (0x78) is no mono attribute: the selector starts on Normal, Down picks Highlight.
    expected[2] = '\x0F';
    EXPECT_EQ(rec, expected);
    delete dlg;
}

} // namespace
