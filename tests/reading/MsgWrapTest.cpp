// Long lines in the decoded view: wrapped to the window at blanks, quote prefixes kept, wrapped
// again when the window changes size; marks, saving and quoting on the message's own lines.
#include "reading/MsgViewer.h"

#include "tests/reading/ReadingFixture.h"

#include "reading/MsgWindow.h"
#include "reading/SaveOrPrint.h"
#include "replies/ReplyRules.h"
#include "store/MsgLines.h"
#include "ui/Keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace readingtest;

namespace {

// The colour of a marked row in the viewer.
constexpr uint8_t highAttr = 0x7E;

// A paragraph of 'n' characters of words of many lengths.
std::string paragraph(size_t n, char first) {
    std::string p;
    // Word i is 1 + (i*7) % 11 letters long, which gives lengths from 1 to 11; for example i = 0
    // gives one 'a', i = 1 gives 8 'b' and i = 2 gives 5 'c'; the text is then cut to exactly n
    // bytes, which may end in the middle of a word.
    for (int i = 0; p.size() < n; ++i) {
        if (!p.empty()) p += ' ';
        p += std::string(1 + (i * 7) % 11, static_cast<char>(first + i % 20));
    }
    return p.substr(0, n);
}

// Quoted-printable with soft breaks every 60 characters: one line of the text per paragraph.
std::string quotedPrintable(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size(); at += 60)
        out += text.substr(at, 60) + (at + 60 < text.size() ? "=\n" : "\n");
    return out;
}

// The rows a reader expects: words put on a row while they fit, each later row after 'prefix'.
std::vector<std::string> greedyRows(const std::string& text, size_t width,
                                    const std::string& prefix = "") {
    std::vector<std::string> rows;
    // The prefix is taken off before the text is split into words and is put back at the start of
    // every row.
    std::istringstream words(text.substr(prefix.size()));
    std::string word, row = prefix;
    bool fresh = true;
    while (words >> word) {
        // The first word on a row is always placed, even when it is wider than the row, so no word
        // is ever dropped.
        if (!fresh && row.size() + 1 + word.size() > width) {
            rows.push_back(row);
            row = prefix;
            fresh = true;
        }
        row += (fresh ? "" : " ") + word;
        fresh = false;
    }
    rows.push_back(row);
    return rows;
}

const std::string kParagraph = paragraph(500, 'a');
// The "> " start of this paragraph is a quote prefix that the wrapped rows must repeat.
const std::string kQuoted = "> " + paragraph(300, 'k');

struct MsgWrapTest : ScreenTest {
    std::string path = dir + "/0000001.MSG";
    TIndexEntry entry;
    int result = 0;

    // The body is two long stored lines, each split by soft breaks, and then "end"; decoded, the
    // body is therefore three lines.
    MsgWrapTest() {
        const std::string text = "From: Ann <ann@example.com>\nSubject: long\nMIME-Version: 1.0\n"
                                 "Content-Type: text/plain; charset=utf-8\n"
                                 "Content-Transfer-Encoding: quoted-printable\n\n" +
                                 quotedPrintable(kParagraph) + quotedPrintable(kQuoted) + "end\n";
        writeFile(path, text);
        entry = makeEntry(0, text.size());
        // The flag is static, and a test before may have left the raw view on.
        TMsgViewer::showDecoded = true;
    }
    std::unique_ptr<TMsgWindow> window() {
        return std::make_unique<TMsgWindow>("Newsgroup: test", path, &entry, 1, 1, &result);
    }
    // The viewer's rows on the screen, blanks at their ends left out.
    std::vector<std::string> rows(TMsgViewer* v, int count) const {
        std::vector<std::string> out;
        // The viewer's origin is changed to screen coordinates, so the rows are read wherever the
        // window sits.
        const TPoint at = v->makeGlobal({0, 0});
        for (int y = 0; y < count; ++y) {
            std::string row = d.text(at.x, at.y + y, v->size.x);
            // On an all-blank row find_last_not_of gives npos, npos + 1 wraps to 0, and the whole
            // row is erased to an empty string.
            row.erase(row.find_last_not_of(' ') + 1);
            out.push_back(row);
        }
        return out;
    }
};

TEST_F(MsgWrapTest, ALongParagraphIsWrappedToTheWindowAndAgainAfterAResize) {
    auto w = window();
    std::vector<THeadlessDriver::Stage> stages;
    for (int width : {80, 132, 80}) {
        stages.push_back([width](THeadlessDriver& drv) {
            // The first stage is already at 80 columns and posts no resize; height 40 gives room
            // for every wrapped row.
            if (drv.size().x != width) drv.resizeTo(width, 40);
        });
        stages.push_back([&, width](THeadlessDriver&) {
            SCOPED_TRACE(width);
            // The viewer fills the window inside the frame, so rows are wrapped to width - 2
            // columns.
            const size_t room = static_cast<size_t>(width - 2);
            ASSERT_EQ(w->viewer->size.x, width - 2);
            std::vector<std::string> expected = greedyRows(kParagraph, room);
            const std::vector<std::string> quoted = greedyRows(kQuoted, room, "> ");
            expected.insert(expected.end(), quoted.begin(), quoted.end());
            expected.push_back("end");
            EXPECT_EQ(rows(w->viewer, static_cast<int>(expected.size())), expected);
            // Wrapping changes only the rows drawn; the count of body lines stays at three.
            EXPECT_EQ(w->viewer->lineCount(), w->viewer->lines->bodyStart + 3)
                << "the message's lines stay as they are";
        });
    }
    stages.push_back([](THeadlessDriver& drv) { drv.postKey(kbEsc); });
    d.stages(std::move(stages));
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWrapTest, TheRawViewShowsTheStoredLinesUnwrapped) {
    auto w = window();
    d.stages({[&](THeadlessDriver& drv) { drv.postText("v"); },
              [&](THeadlessDriver& drv) {
                  EXPECT_FALSE(w->viewer->lines->decoded);
                  const std::vector<std::string> shown = rows(w->viewer, 2);
                  // The raw view shows each stored line as it is, soft break and all, and does not
                  // wrap.
                  EXPECT_EQ(shown[0], kParagraph.substr(0, 60) + "=");
                  EXPECT_EQ(shown[1], kParagraph.substr(60, 60) + "=");
                  drv.postText("v");
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_TRUE(w->viewer->lines->decoded);
                  // At 80 columns the decoded view has 78 columns to wrap in.
                  EXPECT_EQ(rows(w->viewer, 1)[0], greedyRows(kParagraph, 78)[0]);
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());
}

TEST_F(MsgWrapTest, MarksSavingAndQuotingTakeTheMessagesOwnLines) {
    auto w = window();
    TMsgViewer* v = w->viewer;
    const int paragraphLine = v->lines->bodyStart;
    const int paragraphRows = static_cast<int>(greedyRows(kParagraph, 78).size());
    // The line needs at least four rows, so that starting on its third row still leaves one of its
    // rows on screen.
    ASSERT_GT(paragraphRows, 3);
    d.stages({[&](THeadlessDriver& drv) {
                  // The third row of the paragraph at the top: T marks the paragraph's line.
                  v->scrollTo(0, v->rowOfLine(paragraphLine) + 2);
                  drv.postText("t");
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(v->markBottom, paragraphLine);
                  EXPECT_EQ(v->markTop, 0);
                  // Every row of that line shows the mark, the next line's rows do not.
                  const TPoint at = v->makeGlobal({0, 0});
                  // With the third row at the top, paragraphRows - 2 rows of the marked line
                  // remain, and the row after them belongs to the next line.
                  for (int y = 0; y < paragraphRows - 2; ++y)
                      EXPECT_EQ(d.attr(at.x, at.y + y), highAttr) << y;
                  EXPECT_NE(d.attr(at.x, at.y + paragraphRows - 2), highAttr);
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(w.get());

    // Saved: the paragraph once, whole, as one line.
    const std::string target = dir + "/saved.txt";
    // The stage is queued before saveOrPrint because its file dialog runs modally; it types the
    // target name and confirms it.
    d.stages({[&](THeadlessDriver& drv) {
        drv.postText(target);
        drv.postKey(kbEnter);
    }});
    // Only the marked line is saved, and it is written back as one whole line, not as its wrapped
    // rows.
    EXPECT_TRUE(saveOrPrint(*v, path, entry.offset, entry.lengthValue(), false));
    std::ifstream in(target);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), kParagraph + "\n");

    // Quoted: every word of both long lines, in lines no longer than a stored one.
    const std::string quote = quotedText(*v->lines, "Ann wrote:", ": ");
    std::istringstream quotedLines(quote);
    std::string line, words;
    std::getline(quotedLines, line);
    EXPECT_EQ(line, "Ann wrote:");
    while (std::getline(quotedLines, line)) {
        EXPECT_LE(line.size(), 256u);
        ASSERT_EQ(line.substr(0, 2), ": ");
        words += line.substr(2);
    }
    // With the prefixes taken off, the lines joined with nothing between them give back the three
    // body lines, so no byte is lost or added where a line is broken.
    EXPECT_EQ(words, kParagraph + kQuoted + "end");
}

} // namespace

namespace {

TEST_F(MsgWrapTest, AWordLongerThanAQuotedLineIsQuotedWhole) {
    // At 600 bytes the word cannot fit one 256-byte quoted line.
    const std::string word = "https://example.org/" + std::string(580, 'x');
    const std::string text = "Subject: link\nMIME-Version: 1.0\n"
                             "Content-Type: text/plain; charset=utf-8\n"
                             "Content-Transfer-Encoding: quoted-printable\n\n" +
                             quotedPrintable(word);
    writeFile(path, text);
    TIndexEntry link = makeEntry(0, text.size());
    TMsgLines lines(path, 50, 100, &link, "Newsgroup: test");
    // The lines are loaded without a window, so the decode flag must be set before load.
    lines.decode = true;
    ASSERT_GT(lines.load(), 0);
    std::istringstream quoted(quotedText(lines, "", "JS> "));
    std::string line, joined;
    // The first line is the empty attribution.
    std::getline(quoted, line);
    while (std::getline(quoted, line)) {
        EXPECT_LE(line.size(), 256u);
        ASSERT_EQ(line.substr(0, 4), "JS> ");
        joined += line.substr(4);
    }
    // Every line keeps the limit and the prefix, and the pieces joined give the word back whole.
    EXPECT_EQ(joined, word);
}

} // namespace
