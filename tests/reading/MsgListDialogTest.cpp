/*
 * Drives the message list dialog on the headless screen and checks focus, scrolling, the codes it
 * ends with, and its layout. The fixture fills a message collection with index entries. Each test
 * runs the dialog through execView while staged callbacks post keys and check the list and the
 * drawn rows between events. The paging test alternates a stage that posts a move's keys with one
 * that checks the result, so each move starts where the previous one left the focus. The layout
 * tests install a larger screen or resize it, and expect the dialog and its list to follow the
 * desktop.
 */
#include "reading/MsgListDialog.h"

#include "tests/reading/ReadingFixture.h"

#include "app/ReaderApp.h"
#include "frame/Commands.h"
#include "reading/AreaDialog.h"
#include "store/MessageOrder.h"
#include "store/MsgList.h"
#include "store/SetupRecord.h"
#include "ui/Keys.h"

using namespace readingtest;

namespace {

struct MsgListTest : ScreenTest {
    TMsgCollection messages{30, 100};

    MsgListTest() {
        // Both settings are made before any dialog is built, so every list in these tests is
        // ordered and compared under them.
        sortKey = 2;
        setup.options.threadingStyle = 1; // subjects compared without "Re: "
    }
    // Entries sit 100 bytes apart and differ only in subject; the collection takes them all in one
    // insertAll call.
    void fill(const std::vector<std::string>& subjects) {
        std::vector<TIndexEntry*> entries;
        int64_t offset = 0;
        for (const std::string& s : subjects) {
            entries.push_back(
                new TIndexEntry(offset, "", s, "Ann <ann@example.com>", "5 Jul 1994", "100", "3"));
            offset += 100;
        }
        messages.insertAll(std::move(entries));
    }
    void fillNumbered(int n) {
        std::vector<std::string> subjects;
        char s[16];
        for (int i = 0; i < n; ++i) {
            // Zero-padded so the text order of the subjects is their numeric order, s000 to s099.
            std::snprintf(s, sizeof s, "s%03d", i);
            subjects.push_back(s);
        }
        fill(subjects);
    }
};

TEST_F(MsgListTest, TheListPagesByWholeScreensAndAlwaysShowsTheFocusedRow) {
    fillNumbered(100);
    TMsgListDialog dialog("Newsgroup: test", messages);
    ASSERT_EQ(dialog.list->size.y, 21);
    struct Move {
        const char* name;
        std::vector<uint16_t> keys;
        int focused;
        int top;
    };
    // Each move starts where the last left off. Twenty Downs reach row 20, the last of the 21
    // visible. One more puts the focus below the page, so the top jumps a whole page to 21. End
    // pages in steps of 21 to top 84, whose page holds row 99. PgUp moves the focus to 78, above
    // the top, and that row becomes the first.
    const Move moves[] = {
        {"down within the page", std::vector<uint16_t>(20, kbDown), 20, 0},
        {"one below the last row: a whole page down", {kbDown}, 21, 21},
        {"End: as many pages as it takes", {kbEnd}, 99, 84},
        {"above the first row: the focused row becomes the first", {kbPgUp}, 78, 78},
        {"Home", {kbHome}, 0, 0},
    };
    std::vector<Stage> list;
    for (const Move& m : moves) {
        // m is captured by reference; the moves array lives until execView returns, and every
        // stage runs inside it.
        list.push_back([&m](THeadlessDriver& drv) {
            for (uint16_t k : m.keys)
                drv.postKey(k);
        });
        list.push_back([&m, &dialog](THeadlessDriver& drv) {
            SCOPED_TRACE(m.name);
            EXPECT_EQ(dialog.list->focused, m.focused);
            EXPECT_EQ(dialog.list->topItem, m.top);
            // Screen rows: the desktop starts at 1, the list one row inside the dialog.
            char text[16];
            std::snprintf(text, sizeof text, "s%03d", m.focused);
            EXPECT_NE(drv.rowText(2 + m.focused - m.top).find(text), std::string::npos);
        });
    }
    list.push_back([](THeadlessDriver& drv) { drv.postKey(kbEsc); });
    d.stages(std::move(list));
    // The final Esc ends the dialog with listLeave.
    EXPECT_EQ(TProgram::deskTop->execView(&dialog), listLeave);
}

TEST_F(MsgListTest, KeysEndTheListWithTheirCodes) {
    fillNumbered(3);
    struct Case {
        TEvent event;
        uint16_t code;
    };
    const Case cases[] = {
        {TEvent::key(kbEnter), listOpen},
        {TEvent::key(keyCodeOfChar(' ')), listOpenPending},
        {TEvent::key(kbEsc), listLeave},
        {TEvent::key(keyCodeOfChar('f')), listFind},
        {TEvent::key(keyCodeOfChar('D')), listDelete},
        {TEvent::key(keyCodeOfChar('e')), listEdit},
        {TEvent::key(keyCodeOfChar('S')), listSort},
        {TEvent::command(cmDeleteMsg), listDelete},
        {TEvent::command(cmSortMessages), listSort},
        {TEvent::mouseEvent(evMouseDown, {5, 3}, mbLeftButton, true), listOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new dialog for each case, since each event ends the one before.
        TMsgListDialog dialog("Newsgroup: test", messages);
        d.postEvent(c.event);
        // A release follows the press, completing the click at the same point.
        if (c.event.what == evMouseDown) d.postEvent(TEvent::mouseEvent(evMouseUp, {5, 3}, 0));
        EXPECT_EQ(TProgram::deskTop->execView(&dialog), c.code);
    }
    // Alt and a letter is no command of the list.
    TMsgListDialog dialog("Newsgroup: test", messages);
    d.postKey(kbAltF);
    d.postKey(kbEsc);
    EXPECT_EQ(TProgram::deskTop->execView(&dialog), listLeave);
}

TEST_F(MsgListTest, NextSubjectFocusesTheFirstMessageOfAnotherSubject) {
    fill({"apple", "Re: apple", "re: apple", "Re: Apple", "banana"});
    TMsgListDialog dialog("Newsgroup: test", messages);
    struct Case {
        int from;
        int to;
    };
    // "Re: Apple" differs in case, so it is another subject.
    for (Case c : {Case{0, 3}, Case{1, 3}, Case{3, 4}, Case{4, 4}}) {
        SCOPED_TRACE(c.from);
        dialog.list->focusItem(c.from);
        TEvent tab = TEvent::key(kbTab);
        // The event goes straight to handleEvent, with no execView loop.
        dialog.handleEvent(tab);
        EXPECT_EQ(dialog.list->focused, c.to);
    }
}

TEST_F(MsgListTest, OnALargerScreenTheListsFillTheDesktopAndFollowIt) {
    fillNumbered(60);
    {
        TMsgListDialog dialog("Newsgroup: test", messages);
        TAreaCollection areas;
        TAreaDialog chooser(areas, nullptr);
        // On the default screen the dialog and the chooser both take 80 by 23, and the list starts
        // one cell inside the dialog.
        EXPECT_EQ(dialog.getBounds(), TRect(0, 0, 80, 23));
        EXPECT_EQ(chooser.getBounds(), TRect(0, 0, 80, 23));
        EXPECT_EQ(dialog.list->getBounds(), TRect(1, 1, 78, 22));
    }
    // On a 100 by 40 screen the dialog takes 38 rows and its list 36.
    THeadlessDriver& big = THeadlessDriver::install(100, 40);
    TReaderTestApp bigApp;
    TMsgListDialog dialog("Newsgroup: test", messages);
    EXPECT_EQ(dialog.getBounds(), TRect(0, 0, 100, 38));
    EXPECT_EQ(dialog.list->size.y, 36);
    big.stages({[](THeadlessDriver& drv) { drv.resizeTo(120, 50); },
                [&](THeadlessDriver& drv) {
                    EXPECT_EQ(dialog.getBounds(), TRect(0, 0, 120, 48));
                    EXPECT_EQ(dialog.list->getBounds(), TRect(1, 1, 118, 47));
                    // The list's first row is screen row 2, so row 47 shows entry 45, s045, once
                    // the list has grown to that height.
                    EXPECT_NE(drv.rowText(47).find("s045"), std::string::npos);
                    drv.postKey(kbEsc);
                }});
    TProgram::deskTop->execView(&dialog);
}

TEST_F(MsgListTest, OnAWideScreenTheLinesAndTheChooserUseTheWidth) {
    const std::string subject =
        "Which distribution for a 386SX with 4 MB of memory and a 40 MB disk?"; // 68
    fill({subject, "zz"});
    TMsgListDialog dialog("Newsgroup: test", messages);
    // The first list row is screen row 2; the line starts one column inside the list.
    d.stages({[&](THeadlessDriver& drv) {
                  // At 80 columns the line is 76 wide. That is the count right-aligned in six
                  // columns and a space (7), the subject cut to 45, the author column (5 + 18),
                  // and a trailing space: 7 + 45 + 5 + 18 + 1.
                  EXPECT_EQ(drv.text(2, 2, 76), "     3 " + subject.substr(0, 45) + " Ann " +
                                                    std::string(18, ' ') + " ");
                  drv.postKey(kbDown);
                  // The Down before the resize must keep its focus, row 1, after it.
                  drv.resizeTo(132, 43);
              },
              [&](THeadlessDriver& drv) {
                  // A subject column of 80 and an author column of 39.
                  EXPECT_EQ(drv.text(2, 2, 128), "     3 " + subject + std::string(12, ' ') +
                                                     " Ann " + std::string(35, ' ') + " ");
                  EXPECT_EQ(dialog.list->focused, 1);
                  EXPECT_TRUE(showsAFreshDrawing(drv));
                  drv.postKey(kbEsc);
              }});
    EXPECT_EQ(TProgram::deskTop->execView(&dialog), listLeave);

    // The chooser shows a long area name whole.
    const std::string name = "comp.os.linux.networking.ppp.dialup.scripts.and.chat.and.diald."
                             "configuration.questions";
    TAreaCollection areas;
    areas.insert(new TAreaEntry("    5 " + name, "a.msg", "a.idx"));
    TAreaDialog chooser(areas, nullptr);
    d.stages({[&](THeadlessDriver& drv) {
        // The name is padded to the same 128 columns as the list lines: 6 + its length + (122 −
        // its length).
        EXPECT_EQ(drv.text(2, 2, 128), "    5 " + name + std::string(122 - name.size(), ' '));
        drv.postKey(kbEsc);
    }});
    // Esc ends the chooser with cmCancel rather than a list code.
    EXPECT_EQ(TProgram::deskTop->execView(&chooser), cmCancel);
}

} // namespace
