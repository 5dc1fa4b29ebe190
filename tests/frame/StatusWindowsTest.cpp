#include "frame/StatusWindows.h"

#include "frame/Commands.h"
#include "frame/Spinner.h"
#include "sys/TimeOfDay.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The clock the tests set by hand.
TimeOfDay fakeNow;
TimeOfDay fakeClock() {
    return fakeNow;
}

TimeOfDay at(int h, int m, int s, int hundredths) {
    return TimeOfDay{static_cast<uint8_t>(h), static_cast<uint8_t>(m), static_cast<uint8_t>(s),
                     static_cast<uint8_t>(hundredths)};
}

// 'text' centred in 'width' columns, as a centred line of static text shows it.
std::string centred(const std::string& text, int width) {
    int indent = (width - static_cast<int>(text.size())) / 2;
    return std::string(indent, ' ') + text +
           std::string(width - indent - static_cast<int>(text.size()), ' ');
}

struct StatusWindowsTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;

    // A 45x7 window centred on the 80x23 desktop below the menu bar.
    static constexpr int kLeft = 17;
    static constexpr int kTop = 1 + 8;
    // The indicator's cell on the screen.
    static constexpr int kSpinX = kLeft + 22;
    static constexpr int kSpinY = kTop + 4;

    void SetUp() override {
        fakeNow = at(10, 0, 0, 0);
        currentTimeOfDay = fakeClock;
    }
    void TearDown() override { currentTimeOfDay = systemTimeOfDay; }

    char32_t shownAt(int x, int y) {
        TScreen::flush();
        return d.charAt(x, y);
    }
    void tick() { message(spinnerTarget, evBroadcast, cmSpinnerTick, nullptr); }
    // Inserting a window redraws the desktop more than once, and each drawing turns the
    // indicator; with the desktop locked the window is drawn once, at the unlock.
    static void showOnDesktop(TDialog* w) {
        TProgram::deskTop->lock();
        TProgram::deskTop->insert(w);
        TProgram::deskTop->unlock();
    }
};

TEST_F(StatusWindowsTest, StatusWindowsShowTheirTwoCentredLines) {
    struct Case {
        TDialog* (*make)();
        const char* firstLine;
        bool hasSpinner;
    };
    const Case cases[] = {
        {makeIndexingWindow, "Creating index files ...", true},
        {makeSearchingWindow, "Searching message file ...", false},
        {makeSavingWindow, "Saving Message ...", false},
        {makePrintingWindow, "Printing Message ...", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        TDialog* w = c.make();
        ASSERT_NE(w, nullptr);
        showOnDesktop(w);
        TScreen::flush();
        EXPECT_EQ(w->getBounds(), TRect(kLeft, kTop - 1, kLeft + 45, kTop - 1 + 7));
        EXPECT_NE(d.rowText(kTop).find(" Status "), std::string::npos);
        EXPECT_EQ(d.text(kLeft + 5, kTop + 2, 35), centred(c.firstLine, 35));
        EXPECT_EQ(d.text(kLeft + 5, kTop + 3, 35), centred("Wait one moment", 35));
        EXPECT_EQ(d.text(kLeft + 5, kTop + 4, 35),
                  std::string(17, ' ') + (c.hasSpinner ? "\\" : " ") + std::string(17, ' '));
        EXPECT_EQ(spinnerTarget != nullptr, c.hasSpinner);
        if (c.hasSpinner) {
            // The indicator takes the colour of static text in the dialog.
            EXPECT_EQ(d.attr(kSpinX, kSpinY), d.attr(kLeft + 5, kTop + 2));
        }
        w->close();
        EXPECT_EQ(spinnerTarget, nullptr);
    }
}

TEST_F(StatusWindowsTest, IndicatorMovesOnlyForTicksMoreThan100MsApart) {
    TDialog* w = makeIndexingWindow();
    showOnDesktop(w);
    ASSERT_EQ(shownAt(kSpinX, kSpinY), U'\\');
    struct Step {
        TimeOfDay now;
        char32_t shown;
    };
    // Made at 10:00:00.00; each row is one tick at the given time.
    const Step steps[] = {
        {at(10, 0, 0, 5), U'\\'},  // 50 ms
        {at(10, 0, 0, 10), U'\\'}, // exactly 100 ms is not enough
        {at(10, 0, 0, 11), U'|'},  // 110 ms: one step
        {at(10, 0, 0, 11), U'|'},  // the same instant again
        {at(10, 0, 0, 20), U'|'},  // 90 ms since the last step
        {at(10, 0, 1, 0), U'/'},   // long after: still only one step
        {at(10, 0, 1, 50), U'-'},  // the fourth position
        {at(10, 0, 2, 0), U'\\'},  // and round again
    };
    for (const auto& s : steps) {
        fakeNow = s.now;
        tick();
        SCOPED_TRACE(int(s.now.second) * 100 + s.now.hundredths);
        EXPECT_EQ(shownAt(kSpinX, kSpinY), s.shown);
    }
    w->close();
}

TEST_F(StatusWindowsTest, TickJustAfterMidnightCountsASmallElapsedTime) {
    fakeNow = at(23, 59, 59, 95);
    TDialog* w = makeIndexingWindow();
    showOnDesktop(w);
    ASSERT_EQ(shownAt(kSpinX, kSpinY), U'\\');
    fakeNow = at(0, 0, 0, 0); // 50 ms later
    tick();
    EXPECT_EQ(shownAt(kSpinX, kSpinY), U'\\');
    fakeNow = at(0, 0, 0, 7); // 120 ms later
    tick();
    EXPECT_EQ(shownAt(kSpinX, kSpinY), U'|');
    w->close();
}

TEST_F(StatusWindowsTest, SpinnerTargetFollowsTheLatestIndexingWindow) {
    TDialog* first = makeIndexingWindow();
    TSpinner* firstSpinner = spinnerTarget;
    TDialog* second = makeIndexingWindow();
    EXPECT_NE(spinnerTarget, firstSpinner);
    delete first; // not the target: it stays
    EXPECT_NE(spinnerTarget, nullptr);
    delete second;
    EXPECT_EQ(spinnerTarget, nullptr);
}

TEST_F(StatusWindowsTest, AboutBoxShowsTitleAndVersionAndEndsWithOK) {
    TDialog* about = makeAboutBox();
    ASSERT_NE(about, nullptr);
    // 45x10 centred on the desktop: screen rows 7..16, columns 17..61.
    const int left = 17, top = 1 + 6;
    d.onEmpty = [&](THeadlessDriver& drv) {
        EXPECT_NE(drv.rowText(top).find(" About "), std::string::npos);
        EXPECT_EQ(drv.text(left + 4, top + 2, 37), centred("Kelvara Offline Mail Reader", 37));
        EXPECT_EQ(drv.text(left + 4, top + 3, 37), std::string(37, ' '));
        EXPECT_EQ(drv.text(left + 4, top + 4, 37),
                  centred("Kelvara Offline Reader Version 1.00", 37));
        EXPECT_NE(drv.text(left + 16, top + 7, 10).find(" OK"), std::string::npos);
        drv.postKey(kbEnter); // the default button
        drv.onEmpty = nullptr;
    };
    EXPECT_EQ(TProgram::deskTop->execView(about), cmOK);
    delete about;
}

} // namespace
