/*
 * Runs the message viewer inside its window on the headless screen and checks colours, the marked
 * block, the search hit and scrolling. The fixture writes a message as the whole file, with an
 * index entry covering it, and builds a window over that file. It reads back each viewer line's
 * text and first-cell attribute by turning the line into a screen row through the viewer's delta
 * and makeGlobal. Most tests post keys from staged callbacks during execView and check delta and
 * attributes between them. The marking test calls markLine directly on a viewer built without a
 * window.
 */
#include "reading/MsgViewer.h"

#include "tests/reading/ReadingFixture.h"

#include "reading/MsgWindow.h"
#include "store/MsgLines.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace readingtest;

namespace {

// The colour palette's message roles.
constexpr uint8_t textAttr = 0x1E;
constexpr uint8_t quotedAttr = 0x1B;
constexpr uint8_t highAttr = 0x7E;

struct MsgViewerTest : ScreenTest {
    std::string path = dir + "/0000001.MSG";
    TIndexEntry entry;
    int result = 0;

    // Writes the message (its lines joined by newlines) as the whole file.
    void message(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        writeFile(path, text);
        // The entry starts at offset 0 and covers every byte written.
        entry = makeEntry(0, text.size());
    }
    std::unique_ptr<TMsgWindow> window() {
        // result goes to the window by pointer, so a test can see what it is left at after
        // execView.
        return std::make_unique<TMsgWindow>("Newsgroup: test", path, &entry, 1, 1, &result);
    }
    // The screen row that shows line 'i' of the viewer, and its first cell's attribute.
    static int rowOf(TMsgViewer* v, int i) { return v->makeGlobal({0, i - v->delta.y}).y; }
    uint8_t attrOf(TMsgViewer* v, int i) const {
        // Every row of the viewer starts at the same column, so x comes from its origin.
        return d.attr(v->makeGlobal({0, 0}).x, rowOf(v, i));
    }
    std::string textOf(TMsgViewer* v, int i) const {
        // The text across the viewer's full width on that line's row.
        return d.text(v->makeGlobal({0, 0}).x, rowOf(v, i), v->size.x);
    }
};

// Header, then body lines from index 3; 20 lines in all, so the signature zone is 11 to 19.
const std::vector<std::string> colourMessage = {
    "From: Ann <ann@example.com>",
    "Subject: colours",
    "",
    "plain text",                  // 3
    "> quoted",                    // 4
    "AB> initials",                // 5
    "  | bar",                     // 6
    "To: colon in column 2",       // 7
    "text with > later",           // 8
    "Anne> column 4",              // 9
    "--early dashes",              // 10: just before the last nine lines
    "> quoted after early dashes", // 11
    "plain",                       // 12
    "plain",                       // 13
    "-- ",                         // 14: the signature
    "> quote in the signature",    // 15
    "Al | signature",              // 16
    "sig",                         // 17
    "sig",                         // 18
    "sig",                         // 19
};

TEST_F(MsgViewerTest, QuotedLinesAndTheSignature) {
    message(colourMessage);
    auto w = window();
    TMsgViewer* v = w->viewer;
    d.stages({[&](THeadlessDriver& drv) {
                  ASSERT_EQ(v->delta.y, 3); // opens on the body
                  const std::pair<int, uint8_t> expected[] = {
                      {3, textAttr},    {4, quotedAttr}, {5, quotedAttr}, {6, quotedAttr},
                      {7, quotedAttr},  {8, textAttr},   {9, textAttr},   {10, textAttr},
                      {11, quotedAttr}, {14, textAttr},  {15, textAttr},  {16, textAttr}};
                  for (auto [line, attr] : expected)
                      EXPECT_EQ(attrOf(v, line), attr) << line;
                  EXPECT_EQ(textOf(v, 4).substr(0, 8), "> quoted");
                  for (int i = 0; i < 12; ++i)
                      drv.postKey(kbDown);
              },
              [&](THeadlessDriver& drv) {
                  // With the "--" line scrolled off, nothing stops the quote colouring.
                  ASSERT_EQ(v->delta.y, 15);
                  EXPECT_EQ(attrOf(v, 15), quotedAttr);
                  EXPECT_EQ(attrOf(v, 16), quotedAttr);
                  EXPECT_EQ(attrOf(v, 17), textAttr);
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgViewerTest, DashesOnTheNinthLineFromTheEndStartTheSignature) {
    // 11 lines: "-- " at 2 is the ninth from the end, so the quote after it is not coloured.
    message({"Subject: short", "", "-- ", "> quote in the signature", "sig", "sig", "sig", "sig",
             "sig", "sig", "sig"});
    auto w = window();
    TMsgViewer* v = w->viewer;
    d.stages({[&](THeadlessDriver& drv) {
        ASSERT_EQ(v->delta.y, 2);
        EXPECT_EQ(attrOf(v, 3), textAttr);
        drv.postKey(kbEsc);
    }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgViewerTest, MarkedBlockAndSearchHitAreHighlighted) {
    message(colourMessage);
    entry.matchPos = 40; // in line 1
    auto w = window();
    TMsgViewer* v = w->viewer;
    ASSERT_EQ(v->lines->hitLine, 1);
    d.stages({[&](THeadlessDriver& drv) {
                  drv.postText("b"); // the bottom row: line 3 + 17 - 1
                  drv.postKey(kbDown);
                  drv.postText("t");
                  drv.postKey(kbUp);
                  drv.postKey(kbUp);
                  drv.postKey(kbUp);
              },
              [&](THeadlessDriver& drv) {
                  ASSERT_EQ(v->delta.y, 1);
                  EXPECT_EQ(v->markTop, 4);
                  EXPECT_EQ(v->markBottom, 19);
                  EXPECT_EQ(attrOf(v, 1), highAttr); // the hit
                  EXPECT_EQ(attrOf(v, 2), textAttr);
                  EXPECT_EQ(attrOf(v, 3), textAttr);
                  EXPECT_EQ(attrOf(v, 4), highAttr); // quoted, but inside the block
                  EXPECT_EQ(attrOf(v, 11), highAttr);
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgViewerTest, MarkingRules) {
    message(colourMessage); // lines 0 to 19
    struct Case {
        std::vector<int> marks;
        int top, bottom;
    };
    const Case cases[] = {
        {{5}, 0, 5},       {{5, 3}, 3, 5},      {{5, 8}, 5, 8},    {{5, 5}, 5, 5},
        {{5, 8, 2}, 2, 8}, {{5, 8, 12}, 5, 12}, {{5, 8, 6}, 0, 6}, // inside: a single line
        {{0}, 0, 0},                         // the first line cannot be marked
        {{30}, 0, 19},     {{5, 30}, 5, 19}, // past the end: the last line
    };
    for (const Case& c : cases) {
        // A viewer 17 rows high with no scroll bars, built fresh for each case so no marks carry
        // over.
        TMsgViewer v(TRect(0, 0, 78, 17), nullptr, nullptr, path, &entry, "");
        for (int line : c.marks)
            v.markLine(line);
        EXPECT_EQ(std::make_pair(v.markTop, v.markBottom), std::make_pair(c.top, c.bottom))
            << ::testing::PrintToString(c.marks);
    }
}

TEST_F(MsgViewerTest, SpacePagesHomeGoesToTheBodyAndTheLastLineCanReachTheTop) {
    std::vector<std::string> lines = {"From: a", "Subject: paging", ""};
    for (int i = 0; i < 60; ++i)
        lines.push_back("body " + std::to_string(i));
    // One 200-character line makes the text wider than the viewer, so Right can scroll.
    lines[10] = std::string(200, 'w');
    message(lines); // 63 lines; the viewer shows 17
    // Preset so any change to result when the viewer leaves the text would show.
    result = 7;
    auto w = window();
    TMsgViewer* v = w->viewer;
    d.stages({[&](THeadlessDriver& drv) {
                  EXPECT_EQ(v->delta.y, 3);
                  drv.postKey(kbSpace);
              },
              [&](THeadlessDriver& drv) {
                  // Space pages by 16, one less than the 17 rows, so the previous page's bottom
                  // line becomes the new top.
                  EXPECT_EQ(v->delta.y, 3 + 16);
                  drv.postKey(kbRight);
                  drv.postKey(kbRight);
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(v->delta.x, 2);
                  drv.postKey(kbHome);
              },
              [&](THeadlessDriver& drv) {
                  // Home resets both the column and the row, the row to the body's first line.
                  EXPECT_EQ(v->delta, TPoint(0, 3));
                  drv.postKey(kbCtrlPgDn);
              },
              [&](THeadlessDriver& drv) {
                  // Ctrl+PgDn brings the last line, 62, to the top of the viewer.
                  EXPECT_EQ(v->delta.y, 62);
                  EXPECT_EQ(textOf(v, 62).substr(0, 7), "body 59");
                  drv.postKey(kbHome);
                  drv.postKey(kbSpace); // 3 -> 19 -> 35 -> 51, the last page
                  drv.postKey(kbSpace);
                  drv.postKey(kbSpace);
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(v->delta.y, 51);
                  drv.postKey(kbSpace); // the end of the text: on to the next message
              }});
    TProgram::deskTop->execView(w.get());
    EXPECT_EQ(result, 7); // left as Enter leaves it
    // The final Space moved no line either.
    EXPECT_EQ(v->delta.y, 51);
}

} // namespace
