#include "ui/History.h"

#include "ui/Button.h"
#include "ui/Dialog.h"
#include "ui/HistoryButton.h"
#include "ui/InputLine.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

Strings entries(uint8_t id) {
    Strings out;
    for (int i = 0; i < historyCount(id); ++i)
        out.push_back(historyStr(id, i));
    return out;
}

struct HistoryTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    size_t savedSize = historySize;

    HistoryTest() { clearHistory(); }
    ~HistoryTest() override {
        clearHistory();
        historySize = savedSize;
    }
};

TEST_F(HistoryTest, ListsKeepNewestFirstWithoutDuplicates) {
    historyAdd(1, "alpha");
    historyAdd(1, "beta");
    historyAdd(2, "other");
    historyAdd(1, "gamma");
    historyAdd(1, "alpha"); // already there: moves to the top
    historyAdd(1, "");      // ignored
    historyAdd(1, "Alpha"); // letter case makes another entry
    EXPECT_EQ(entries(1), (Strings{"Alpha", "alpha", "gamma", "beta"}));
    EXPECT_EQ(entries(2), (Strings{"other"}));
    EXPECT_EQ(historyCount(3), 0);
    EXPECT_EQ(historyStr(1, 4), "");
    EXPECT_EQ(historyStr(1, -1), "");
}

TEST_F(HistoryTest, TotalSizeIsBoundedAndTheOldestEntriesGoFirst) {
    historySize = 30; // an entry costs its text and two bytes
    historyAdd(1, "aaaaaaaa");
    historyAdd(2, "bbbbbbbb");
    historyAdd(1, "cccccccc");
    EXPECT_EQ(historyUsed(), 30u);

    historyAdd(2, "dddd"); // the oldest of all lists gives way
    EXPECT_EQ(entries(1), (Strings{"cccccccc"}));
    EXPECT_EQ(entries(2), (Strings{"dddd", "bbbbbbbb"}));

    historyAdd(2, "bbbbbbbb"); // used again: now the newest, so "cccccccc" goes next
    historyAdd(1, "eeee");
    EXPECT_EQ(entries(1), (Strings{"eeee"}));
    EXPECT_EQ(entries(2), (Strings{"bbbbbbbb", "dddd"}));
    EXPECT_LE(historyUsed(), 30u);

    historyAdd(1, std::string(29, 'x')); // bigger than the store: not kept, nothing lost
    EXPECT_EQ(entries(1), (Strings{"eeee"}));
    EXPECT_EQ(historyCount(2), 2);
}

// A dialog with a name line and its history button; the dialog lies at (10, 3).
struct HistoryButtonTest : HistoryTest {
    static constexpr uint8_t kId = 7;
    TDialog* dlg = new TDialog(TRect(10, 3, 60, 18), "Find");
    TInputLine* line = new TInputLine(TRect(3, 2, 30, 3), 20); // 19 bytes of text
    THistory* button = new THistory(TRect(30, 2, 33, 3), line, kId);
    TInputLine* other = new TInputLine(TRect(3, 5, 30, 6), 20);
    TPoint buttonArrow{10 + 31, 3 + 2};

    HistoryButtonTest() {
        dlg->insert(line);
        dlg->insert(button);
        dlg->insert(other);
        dlg->insert(new TButton(TRect(35, 10, 45, 12), "O~K~", cmOK, bfDefault));
        dlg->selectNext(false);
        line->select();
        historyAdd(kId, "alpha");
        historyAdd(kId, "beta");
        historyAdd(kId, "gamma");
        line->data = "delta";
    }
    ~HistoryButtonTest() override { delete dlg; }
};

TEST_F(HistoryButtonTest, DrawsArrowAndSidesInTheirColours) {
    app.insert(dlg);
    TScreen::flush();
    EXPECT_EQ(d.charAt(buttonArrow.x - 1, buttonArrow.y), cp437ToUnicode(0xDE));
    EXPECT_EQ(d.charAt(buttonArrow.x, buttonArrow.y), cp437ToUnicode(0x19));
    EXPECT_EQ(d.charAt(buttonArrow.x + 1, buttonArrow.y), cp437ToUnicode(0xDD));
    // Grey dialog: the button black on green, its sides green on grey.
    EXPECT_EQ(d.attr(buttonArrow.x, buttonArrow.y), 0x20);
    EXPECT_EQ(d.attr(buttonArrow.x - 1, buttonArrow.y), 0x72);
    EXPECT_EQ(d.attr(buttonArrow.x + 1, buttonArrow.y), 0x72);
    app.remove(dlg);
}

TEST_F(HistoryButtonTest, ChosenEntryReplacesTheLineAndEscChangesNothing) {
    // Opening records the line's text first; the list starts on the entry before it.
    std::vector<std::string> shown;
    std::vector<uint8_t> attrs;
    d.postKey(kbDown);
    d.onEmpty = [&](THeadlessDriver& drv) {
        // The list drops over the line: its rows start on the line's row (screen row 5).
        for (int y = 5; y < 9; ++y) {
            shown.push_back(drv.text(14, y, 5));
            attrs.push_back(drv.attr(14, y));
        }
        drv.postKey(kbDown);
        drv.postKey(kbEnter);
        drv.postKey(kbEsc);
        drv.onEmpty = nullptr;
    };
    EXPECT_EQ(app.execView(dlg), cmCancel);
    EXPECT_EQ(shown, (Strings{"delta", "gamma", "beta ", "alpha"}));
    EXPECT_EQ(attrs, (std::vector<uint8_t>{0x1F, 0x2F, 0x1F, 0x1F})); // focus on "gamma"
    EXPECT_EQ(line->data, "beta");
    // The line's text is recorded again when the dialog takes the focus from it.
    EXPECT_EQ(entries(kId), (Strings{"beta", "delta", "gamma", "alpha"}));

    line->data = "kept";
    d.postKey(kbDown);
    d.postKey(kbDown);
    d.postKey(kbEsc); // closes the list only
    d.postKey(kbEsc);
    EXPECT_EQ(app.execView(dlg), cmCancel);
    EXPECT_EQ(line->data, "kept");
}

TEST_F(HistoryButtonTest, MouseOpensAndDoubleClickChoosesAndTextIsCutToTheLine) {
    historyAdd(kId, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                    "\xC3\xA9\xC3\xA9"); // eleven two-byte characters: 22 bytes
    // Entries after the click: delta, the long one, gamma, beta, alpha (rows 5..9).
    d.postClick(buttonArrow);
    d.postClick({15, 9}, true);
    d.postKey(kbEsc);
    EXPECT_EQ(app.execView(dlg), cmCancel);
    EXPECT_EQ(line->data, "alpha");

    // Now: alpha, delta, the long one, gamma, beta.
    d.postClick(buttonArrow);
    d.postClick({15, 7}, true);
    d.postKey(kbEsc);
    EXPECT_EQ(app.execView(dlg), cmCancel);
    EXPECT_EQ(line->data, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                          "\xC3\xA9"); // nine whole characters fit in 19 bytes

    // A click outside the list closes it and leaves the line alone.
    line->data = "unchanged";
    d.postClick(buttonArrow);
    d.postClick({2, 20});
    d.postKey(kbEsc);
    EXPECT_EQ(app.execView(dlg), cmCancel);
    EXPECT_EQ(line->data, "unchanged");
}

TEST_F(HistoryButtonTest, LeavingTheLineOrPressingAButtonRecordsItsText) {
    clearHistory();
    line->data.clear();
    d.postText("first");
    d.postKey(kbTab); // the line loses the focus
    d.postKey(kbShiftTab);
    d.postText("second");
    d.postKey(kbEnter); // OK broadcasts cmRecordHistory
    EXPECT_EQ(app.execView(dlg), cmOK);
    EXPECT_EQ(entries(kId), (Strings{"second", "first"}));
}

} // namespace
