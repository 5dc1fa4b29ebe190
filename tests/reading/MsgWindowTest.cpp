/*
 * Tests the modal message window, whose header panel sits above a message viewer. They check the
 * panel's texts and colours, the marks in its first row, and how each way out of the window sets
 * the result. They also check how the window follows desktop resizes, the decoding and column
 * padding of header fields, V switching a MIME message between its decoded and stored lines, and
 * the refusal of a message that does not fit in memory. Each test writes a scratch message file
 * and an index entry, queues stages on the headless driver, and runs the window with execView. A
 * stage checks the screen while the modal loop waits, then posts the keys that move it on or close
 * it.
 */
#include "reading/MsgWindow.h"

#include "tests/reading/ReadingFixture.h"

#include "reading/HeaderText.h"
#include "reading/MsgViewer.h"
#include "store/MsgLines.h"
#include "ui/Keys.h"
#include "ui/Memory.h"

#include "frame/Commands.h"

#include <gtest/gtest.h>

#include <string>

using namespace readingtest;

namespace {

// The colour palette's header roles.
constexpr uint8_t headerTextAttr = 0x74;
constexpr uint8_t headerTitleAttr = 0x71;
constexpr uint8_t headerFromAttr = 0x7A;
constexpr uint8_t headerSubjectAttr = 0x7E;

// Every test reads the same four-line message; the entry's 80-byte subject is longer than the 69
// bytes the panel keeps at 80 columns, so the cut shows on screen.
struct MsgWindowTest : ScreenTest {
    std::string path = dir + "/0000001.MSG";
    const std::string text = "From: Ann <ann@example.com>\nSubject: s\n\nbody\n";
    // The entry covers the whole file from offset 0, so its length is the text's size; tests that
    // rewrite the file must set the length again.
    TIndexEntry entry = makeEntry(0, text.size(), std::string(80, 's'));
    int result = 0;

    // The file is written before any window is built, and a test that wants other text must
    // rewrite it before calling window().
    MsgWindowTest() { writeFile(path, text); }
    // number and count show in the panel as "Message number of count"; the window reports how it
    // was left through the pointer to result.
    std::unique_ptr<TMsgWindow> window(int number = 3, int count = 12) {
        return std::make_unique<TMsgWindow>("Newsgroup: test", path, &entry, number, count,
                                            &result);
    }
};

TEST_F(MsgWindowTest, HeaderPanel) {
    // Both flags are set before the window is built, so the first row ends in "READ  SAVED".
    entry.flags = msgRead | msgSaved;
    auto w = window();
    d.stages({[&](THeadlessDriver& drv) {
        // The window covers the desktop (rows 1 to 23); its panel starts one cell inside.
        EXPECT_EQ(d.text(2, 2, 76), "Date: Tue, 05 Jul 1994 10:00:00 GMT        Message    3 of "
                                    "12    READ  SAVED");
        // Column 2 holds a field's title and column 8 its value, so the two columns take different
        // colours.
        EXPECT_EQ(d.attr(2, 2), headerTitleAttr);
        EXPECT_EQ(d.attr(8, 2), headerTextAttr);
        EXPECT_EQ(d.attr(45, 2), headerTitleAttr); // "Message"
        EXPECT_EQ(d.text(2, 3, 30), "From: Ann <ann@example.com>   ");
        EXPECT_EQ(d.attr(2, 3), headerTitleAttr);
        EXPECT_EQ(d.attr(8, 3), headerFromAttr);
        // The Lines value is the entry's lines field, "12" from makeEntry.
        EXPECT_EQ(d.text(65, 3, 12), "  Lines: 12 ");
        EXPECT_EQ(d.attr(67, 3), headerTitleAttr);
        EXPECT_EQ(d.attr(74, 3), headerTextAttr);
        // The subject is cut to 69 bytes, of which the 80-column window shows 68.
        EXPECT_EQ(d.text(2, 4, 77), "Subject: " + std::string(68, 's'));
        // Column 11 is the subject's first byte: column 2 plus the 9 bytes of "Subject: ".
        EXPECT_EQ(d.attr(11, 4), headerSubjectAttr);
        // The viewer starts on row 6, under the three header rows and the row kept for the view
        // note.
        EXPECT_EQ(d.text(1, 6, 4), "body");
        drv.postKey(kbEsc);
    }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWindowTest, MarksShowInTheFirstRowAndATooLongRowStaysBlank) {
    auto w = window(1, 1);
    d.stages({[&](THeadlessDriver& drv) {
                  // With no flags, the 23 columns from column 56 hold "1 of 1" and blanks only.
                  EXPECT_EQ(d.text(56, 2, 23), "1 of 1" + std::string(17, ' '));
                  // The flag is changed on the entry behind the window's back, so it shows only
                  // once the first row is made again.
                  entry.flags |= msgSaved;
                  drv.postText("s"); // Save: the row is made again
              },
              [&](THeadlessDriver& drv) {
                  // The Save dialog that "s" opened is cancelled; the flag set above is still what
                  // the first row shows.
                  drv.postKey(kbEsc); // the Save dialog, cancelled
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(56, 2, 23), "1 of 1" + std::string(11, ' ') + "SAVED ");
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());

    // A 120-byte date cannot fit the first row, so no part of that row is written.
    entry.date = std::string(120, 'd');
    auto w2 = window();
    d.stages({[&](THeadlessDriver& drv) {
        EXPECT_EQ(d.text(1, 2, 78), std::string(78, ' '));
        // The blank row still takes the plain text colour, not the title colour.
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
    // Enter and the close icon expect 9, the value result holds before each run, so those cases
    // only check that result is not set to anything else.
    const Case cases[] = {
        {"Enter: next message", TEvent::key(kbEnter), 9},
        {"Esc: back to the list", TEvent::key(kbEsc), msgResultList},
        {"'-': previous message", TEvent::key(keyCodeOfChar('-')), msgResultPrevious},
        {"Prev Msg command", TEvent::command(cmPrevMsg), msgResultPrevious},
        {"close icon: next message", TEvent::mouseEvent(evMouseDown, {3, 1}), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // result is reset for every case, since the window before wrote its own value.
        result = 9;
        auto w = window();
        d.postEvent(c.event);
        // A click on the close icon also needs its release posted; the icon is at column 3 of the
        // frame's top row.
        if (c.event.what == evMouseDown) d.postEvent(TEvent::mouseEvent(evMouseUp, {3, 1}, 0));
        // Whatever the way out, execView returns cmCancel, so result alone tells the cases apart.
        EXPECT_EQ(TProgram::deskTop->execView(w.get()), cmCancel);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(MsgWindowTest, FollowsTheDesktopWhenTheScreenGrows) {
    auto w = window();
    // Growing the screen to 100 by 40 leaves a desktop of 100 by 38, which the window must take
    // over.
    d.stages({[&](THeadlessDriver& drv) { drv.resizeTo(100, 40); },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(w->size, static_cast<TView*>(TProgram::deskTop)->size);
                  EXPECT_EQ(w->size, TPoint(100, 38));
                  // The viewer keeps one column inside each side of the frame and starts at row 5
                  // of the window, under the header panel.
                  EXPECT_EQ(w->viewer->getBounds(), TRect(1, 5, 99, 37));
                  // Wider than 80 columns, the subject is no longer cut to 69 bytes.
                  EXPECT_EQ(d.text(2, 4, 91), "Subject: " + std::string(80, 's') + "  ");
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWindowTest, HeaderPanelStaysInsideTheFrameAndLaysOutAfreshAtEverySize) {
    // A From line that fills its 58 columns; at 40 columns the panel is cut at the frame.
    const std::string longFrom = "From: " + std::string(58, 'x') + "\nSubject: s\n\nbody\n";
    writeFile(path, longFrom);
    // The rewritten file changes the message's length, so the entry must give the new one.
    entry.setLength(std::to_string(longFrom.size()));
    entry.from = std::string(58, 'x');
    entry.lines = "7";
    const TPoint sizes[] = {{40, 12}, {132, 43}, {80, 25}};

    // Each size drawn by a window made at that size.
    std::vector<std::vector<std::string>> fresh;
    for (TPoint s : sizes) {
        // Driver, application and pending resize are brought to the new size before the window is
        // built, so the window is made at that size and gets no resize event later.
        d.resizeTo(s.x, s.y);
        app.screenResized(s);
        TPoint ignored;
        d.takeResize(ignored);
        auto w = window();
        d.stages({[&](THeadlessDriver& drv) {
            fresh.push_back(screenRows(drv));
            drv.postKey(kbEsc);
        }});
        TProgram::deskTop->execView(w.get());
    }
    // At 40 by 12 the From row stops at the frame, where the scroll bar is.
    ASSERT_EQ(fresh.size(), 3u);
    // Measured in bytes, 44 is the 3-byte frame bar, a blank, "From: ", 31 'x' and the 3-byte
    // scroll bar mark; in columns the From value stops at column 38, next to the scroll bar.
    EXPECT_EQ(fresh[0][3].substr(0, 44), "\u2551 From: " + std::string(31, 'x') + "\u2592")
        << fresh[0][3];

    // One window through every size: each time the same screen.
    auto w = window();
    // Stages come in pairs, a resize and then a comparison with the screen a fresh window drew at
    // that size.
    std::vector<Stage> stages;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        // i is captured by value because the stages run after the loop has ended.
        stages.push_back([&, i](THeadlessDriver& drv) { drv.resizeTo(sizes[i].x, sizes[i].y); });
        stages.push_back([&, i](THeadlessDriver& drv) {
            SCOPED_TRACE(sizes[i].x);
            EXPECT_EQ(screenRows(drv), fresh[i]);
            EXPECT_TRUE(showsAFreshDrawing(drv));
            // Esc is posted only after the last size, so the window stays open through all three.
            if (i + 1 == std::size(sizes)) drv.postKey(kbEsc);
        });
    }
    d.stages(std::move(stages));
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWindowTest, HeaderPanelShowsEncodedWordsDecodedAndPadsByColumns) {
    // The From field is an encoded word; the expected row below is its decoded UTF-8 form.
    const std::string from = "=?ISO-8859-1?Q?Herv=E9_Br=FBl=E9?= <h@example.com>";
    const std::string message = "From: " + from + "\nSubject: x\n\nbody\n";
    writeFile(path, message);
    entry.setLength(std::to_string(message.size()));
    entry.from = from;
    entry.subject = "=?UTF-8?B?Q2Fmw6kgbGlzdA==?= for Montr\xC3\xA9"
                    "al";
    entry.date = "5 Jul 1994 (\xC3\xA9t\xC3\xA9)";
    auto w = window();
    d.stages({[&](THeadlessDriver& drv) {
        // d.text counts columns, not bytes: the decoded From value takes 27 columns, padded to 58
        // with 31 blanks, and then the Lines part follows.
        EXPECT_EQ(d.text(2, 3, 80 - 2 - 2),
                  "From: Herv\xC3\xA9 Br\xC3\xBBl\xC3\xA9 <h@example.com>" +
                      std::string(58 - 27, ' ') + " Lines: 12  ");
        // The decoded subject fills 41 columns together with ten blanks, although its bytes
        // outnumber its columns.
        EXPECT_EQ(d.text(2, 4, 41), "Subject: Caf\xC3\xA9 list for Montr\xC3\xA9"
                                    "al" +
                                        std::string(10, ' '));
        // The date is padded to its 36 columns, so "Message" keeps its place.
        EXPECT_EQ(d.text(45, 2, 7), "Message");
        drv.postKey(kbEsc);
    }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWindowTest, VSwitchesAMimeMessageBetweenDecodedAndStoredLines) {
    // The body is quoted-printable, so the stored line and the decoded line differ.
    const std::string mime = "From: Ann <ann@example.com>\nSubject: s\nMIME-Version: 1.0\n"
                             "Content-Type: text/plain; charset=utf-8\n"
                             "Content-Transfer-Encoding: quoted-printable\n\n"
                             "=46rom what I can see=20\nend\n";
    writeFile(path, mime);
    entry = makeEntry(0, mime.size());
    const std::string decodedNote = "View: decoded MIME message  (V shows it as stored)";
    const std::string storedNote = "View: message as stored  (V shows it decoded)";
    // showDecoded is static and shared by every viewer, so it carries from one window to the next;
    // it is set here so the test does not depend on the tests before it.
    TMsgViewer::showDecoded = true;
    auto w = window();
    d.stages({[&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(2, 5, 51), decodedNote + " ");
                  EXPECT_EQ(d.text(1, 6, 21), "From what I can see  ");
                  // A line is marked and the view moved, so the switch has marks and a position it
                  // must reset.
                  drv.postText("t");
                  drv.postKey(kbDown);
                  drv.postText("v");
              },
              [&](THeadlessDriver& drv) {
                  // The shorter note is padded with 6 blanks to the same 51 columns, so nothing of
                  // the longer note stays on screen.
                  EXPECT_EQ(d.text(2, 5, 51), storedNote + std::string(6, ' '));
                  EXPECT_EQ(d.text(1, 6, 24), "=46rom what I can see=20");
                  // The old marks named other lines; the text starts again at the body.
                  EXPECT_EQ(w->viewer->markBottom, 0);
                  // After the switch the viewer starts again at the first body line, whatever row
                  // was at the top before.
                  EXPECT_EQ(w->viewer->delta.y, w->viewer->lines->bodyStart);
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());

    // The next message opens in the view chosen last; V turns it back.
    auto w2 = window();
    // This second window opens in the stored view, because the first window left showDecoded
    // false.
    d.stages({[&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(1, 6, 24), "=46rom what I can see=20");
                  drv.postText("V");
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(2, 5, 51), decodedNote + " ");
                  EXPECT_EQ(d.text(1, 6, 19), "From what I can see");
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w2.get());
    // Capital V switches back as lowercase v does, and the static flag ends true again.
    EXPECT_TRUE(TMsgViewer::showDecoded);
}

TEST_F(MsgWindowTest, AMessageWithoutMimeFieldsHasNoViewNoteAndIgnoresV) {
    TMsgViewer::showDecoded = true;
    auto w = window();
    d.stages({[&](THeadlessDriver& drv) {
                  // Without MIME fields the view note row is blank across the 78 columns inside
                  // the frame.
                  EXPECT_EQ(d.text(1, 5, 78), std::string(78, ' '));
                  drv.postText("v");
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(1, 5, 78), std::string(78, ' '));
                  EXPECT_EQ(d.text(1, 6, 4), "body");
                  // Pressing v on such a message leaves the shared flag untouched.
                  EXPECT_TRUE(TMsgViewer::showDecoded);
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWindowTest, OnAWideWindowTheFromAndSubjectRowsUseTheWidth) {
    const std::string from =
        "=?ISO-8859-1?Q?Herv=E9_Br=FBl=E9?= <herve.brule@" + std::string(40, 'x') + ".example.com>";
    const std::string message = "From: " + from + "\nSubject: x\n\nbody\n";
    writeFile(path, message);
    entry.setLength(std::to_string(message.size()));
    entry.from = from;
    std::string e30;
    for (int i = 0; i < 30; ++i)
        e30 += "\xC3\xA9";
    // Each of the 30 two-byte characters takes two bytes but one column, so the subject takes 104
    // columns and 134 bytes.
    entry.subject = "Re: " + e30 + std::string(70, 's'); // 104 characters, 134 bytes
    // The decoded name takes 15 bytes and 12 columns.
    const std::string herve = "Herv\xC3\xA9 Br\xC3\xBBl\xC3\xA9 ";
    const std::string decoded = herve + "<herve.brule@" + std::string(40, 'x') + ".example.com>";

    // Rows from the second column inside the frame to the last: at 80 columns the From value
    // is cut to 58 bytes and the subject to 69, as ever; wider, both are whole, the Lines part
    // keeps to the right edge, and rows of more than 132 bytes are written.
    struct Case {
        TPoint size;
        std::string fromRow, subjectRow;
    };
    // At 80 columns the From value is 58 bytes: 15 for the name, 13 for "<herve.brule@" and 30
    // 'x'; in columns that is 6 + 12 + 13 + 30 = 61, plus 2 blanks, which makes 63, that is w -
    // 17. The subject is 69 bytes: 4 + 60 + 5.
    const Case cases[] = {
        {{80, 25},
         "From: " + herve + "<herve.brule@" + std::string(30, 'x') + "  ",
         "Subject: Re: " + e30 + "sssss" + std::string(29, ' ')},
        {{132, 43},
         "From: " + decoded + std::string(31, ' '),
         "Subject: " + entry.subject + std::string(16, ' ')},
        {{200, 50},
         "From: " + decoded + std::string(99, ' '),
         "Subject: " + entry.subject + std::string(84, ' ')},
    };
    // The From row runs w - 17 columns from column 2 and the Lines part fills the next 15 columns,
    // so the Lines part always ends at column w - 2, next to the right frame; "Message" stays at
    // column 45 at every width.
    auto check = [&](const Case& c, THeadlessDriver& drv) {
        const int w = c.size.x;
        SCOPED_TRACE(w);
        EXPECT_EQ(drv.text(2, 3, w - 17), c.fromRow);
        EXPECT_EQ(drv.text(w - 16, 3, 15), "   Lines: 12   ");
        EXPECT_EQ(drv.text(2, 4, w - 3), c.subjectRow);
        EXPECT_EQ(drv.text(45, 2, 18), "Message    3 of 12");
    };

    for (const Case& c : cases) {
        // As above, screen and application are resized and the pending resize is taken before each
        // window is built.
        d.resizeTo(c.size.x, c.size.y);
        app.screenResized(c.size);
        TPoint ignored;
        d.takeResize(ignored);
        auto w = window();
        d.stages({[&](THeadlessDriver& drv) {
            check(c, drv);
            drv.postKey(kbEsc);
        }});
        TProgram::deskTop->execView(w.get());
    }

    // One window through the sizes, wide to narrow and back.
    auto w = window();
    std::vector<Stage> stages;
    // The order 132, 80, 200 makes one window shrink and then grow past its first width.
    for (int i : {1, 0, 2}) {
        stages.push_back(
            [&, i](THeadlessDriver& drv) { drv.resizeTo(cases[i].size.x, cases[i].size.y); });
        stages.push_back([&, i](THeadlessDriver& drv) {
            check(cases[i], drv);
            if (i == 2) drv.postKey(kbEsc);
        });
    }
    d.stages(std::move(stages));
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWindowTest, AMessageThatDoesNotFitInMemoryIsOfferedForSaving) {
    // The background is hidden before the window is built, and the last check expects it to be
    // visible again once the window has been refused.
    TProgram::deskTop->background->hide();
    std::string screen;
    setLowMemoryForTest(true);
    // The stage is queued before the window is built, because the memory box comes up while the
    // constructor runs; the stage reads all 25 rows and Esc closes the box.
    d.stages({[&](THeadlessDriver& drv) {
        for (int y = 0; y < 25; ++y)
            screen += d.rowText(y);
        drv.postKey(kbEsc);
    }});
    auto w = window();
    // Low memory is turned off at once, so the checks and later tests see normal memory.
    setLowMemoryForTest(false);
    // The refused window is not valid, and it has neither loaded lines nor a date view.
    EXPECT_FALSE(w->valid(cmValid));
    EXPECT_FALSE(w->viewer->lines);
    EXPECT_EQ(w->dateView, nullptr);
    EXPECT_NE(screen.find("Not enough memory to"), std::string::npos) << screen;
    EXPECT_TRUE(TProgram::deskTop->background->state & sfVisible);
}

} // namespace
