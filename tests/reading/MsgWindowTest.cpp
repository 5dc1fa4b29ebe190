#include "MsgWindow.h"

#include "ReadingFixture.h"

#include "HeaderText.h"
#include "Keys.h"
#include "Memory.h"
#include "MsgViewer.h"

#include "Commands.h"

#include <gtest/gtest.h>

#include <string>

using namespace readingtest;

namespace {

// The colour palette's header roles.
constexpr uint8_t headerTextAttr = 0x74;
constexpr uint8_t headerTitleAttr = 0x71;
constexpr uint8_t headerFromAttr = 0x7A;
constexpr uint8_t headerSubjectAttr = 0x7E;

struct MsgWindowTest : ScreenTest {
    std::string path = dir + "/0000001.MSG";
    const std::string text = "From: Ann <ann@example.com>\nSubject: s\n\nbody\n";
    TIndexEntry entry = makeEntry(0, text.size(), std::string(80, 's'));
    int result = 0;

    MsgWindowTest() { writeFile(path, text); }
    std::unique_ptr<TMsgWindow> window(int number = 3, int count = 12) {
        return std::make_unique<TMsgWindow>("Newsgroup: test", path, &entry, number, count,
                                            &result);
    }
};

TEST_F(MsgWindowTest, HeaderPanel) {
    entry.flags = msgRead | msgSaved;
    auto w = window();
    d.stages({[&](THeadlessDriver& drv) {
        // The window covers the desktop (rows 1 to 23); its panel starts one cell inside.
        EXPECT_EQ(d.text(2, 2, 76), "Date: Tue, 05 Jul 1994 10:00:00 GMT        Message    3 of "
                                    "12    READ  SAVED");
        EXPECT_EQ(d.attr(2, 2), headerTitleAttr);
        EXPECT_EQ(d.attr(8, 2), headerTextAttr);
        EXPECT_EQ(d.attr(45, 2), headerTitleAttr); // "Message"
        EXPECT_EQ(d.text(2, 3, 30), "From: Ann <ann@example.com>   ");
        EXPECT_EQ(d.attr(2, 3), headerTitleAttr);
        EXPECT_EQ(d.attr(8, 3), headerFromAttr);
        EXPECT_EQ(d.text(65, 3, 12), "  Lines: 12 ");
        EXPECT_EQ(d.attr(67, 3), headerTitleAttr);
        EXPECT_EQ(d.attr(74, 3), headerTextAttr);
        // The subject is cut to 69 bytes, of which the 80-column window shows 68.
        EXPECT_EQ(d.text(2, 4, 77), "Subject: " + std::string(68, 's'));
        EXPECT_EQ(d.attr(11, 4), headerSubjectAttr);
        EXPECT_EQ(d.text(1, 6, 4), "body");
        drv.postKey(kbEsc);
    }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWindowTest, MarksShowInTheFirstRowAndATooLongRowStaysBlank) {
    auto w = window(1, 1);
    d.stages({[&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(56, 2, 23), "1 of 1" + std::string(17, ' '));
                  entry.flags |= msgSaved;
                  drv.postText("s"); // Save: the row is made again
              },
              [&](THeadlessDriver& drv) {
                  drv.postKey(kbEsc); // the Save dialog, cancelled
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(56, 2, 23), "1 of 1" + std::string(11, ' ') + "SAVED ");
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());

    entry.date = std::string(120, 'd');
    auto w2 = window();
    d.stages({[&](THeadlessDriver& drv) {
        EXPECT_EQ(d.text(1, 2, 78), std::string(78, ' '));
        EXPECT_EQ(d.attr(40, 2), headerTextAttr);
        drv.postKey(kbEsc);
    }});
    TProgram::deskTop->execView(w2.get());
}

TEST_F(MsgWindowTest, HowTheWindowIsLeft) {
    struct Case {
        const char* name;
        TEvent event;
        int result;
    };
    const Case cases[] = {
        {"Enter: next message", TEvent::key(kbEnter), 9},
        {"Esc: back to the list", TEvent::key(kbEsc), msgResultList},
        {"'-': previous message", TEvent::key(keyCodeOfChar('-')), msgResultPrevious},
        {"Prev Msg command", TEvent::command(cmPrevMsg), msgResultPrevious},
        {"close icon: next message", TEvent::mouseEvent(evMouseDown, {3, 1}), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        result = 9;
        auto w = window();
        d.postEvent(c.event);
        if (c.event.what == evMouseDown) d.postEvent(TEvent::mouseEvent(evMouseUp, {3, 1}, 0));
        EXPECT_EQ(TProgram::deskTop->execView(w.get()), cmCancel);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(MsgWindowTest, FollowsTheDesktopWhenTheScreenGrows) {
    auto w = window();
    d.stages({[&](THeadlessDriver& drv) { drv.resizeTo(100, 40); },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(w->size, static_cast<TView*>(TProgram::deskTop)->size);
                  EXPECT_EQ(w->size, TPoint(100, 38));
                  EXPECT_EQ(w->viewer->getBounds(), TRect(1, 5, 99, 37));
                  EXPECT_EQ(d.text(2, 4, 79), "Subject: " + std::string(69, 's') + " ");
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWindowTest, AMessageThatDoesNotFitInMemoryIsOfferedForSaving) {
    TProgram::deskTop->background->hide();
    std::string screen;
    setLowMemoryForTest(true);
    d.stages({[&](THeadlessDriver& drv) {
        for (int y = 0; y < 25; ++y)
            screen += d.rowText(y);
        drv.postKey(kbEsc);
    }});
    auto w = window();
    setLowMemoryForTest(false);
    EXPECT_FALSE(w->valid(cmValid));
    EXPECT_FALSE(w->viewer->lines);
    EXPECT_EQ(w->dateView, nullptr);
    EXPECT_NE(screen.find("Not enough memory to"), std::string::npos) << screen;
    EXPECT_TRUE(TProgram::deskTop->background->state & sfVisible);
}

} // namespace
