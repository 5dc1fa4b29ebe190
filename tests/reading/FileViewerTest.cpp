// The file viewer: lines read as text in pieces of at most 256 bytes, the window over the
// desktop, two windows on one file each on its own, and files that cannot be read.
#include "tests/reading/ReadingFixture.h"

#include "reading/FileViewer.h"
#include "reading/FileViewerWindow.h"
#include "tests/support/MemoryLimit.h"
#include "ui/DeskTop.h"
#include "ui/Keys.h"
#include "ui/Memory.h"
#include "ui/StaticText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace readingtest;

struct FileViewerTest : ScreenTest {
    std::string path = dir + "/text";

    std::vector<std::string> linesOf(const std::string& bytes) {
        writeFile(path, bytes);
        TFileViewerWindow window(path);
        EXPECT_TRUE(window.viewer->valid(cmValid));
        EXPECT_EQ(window.viewer->limit.y, window.viewer->lineCount());
        return window.viewer->readLines(0, window.viewer->lineCount());
    }
};

TEST_F(FileViewerTest, ReadsLinesAsTextInPiecesOfAtMost256Bytes) {
    const std::string e = "\xc3\xa9"; // two bytes of UTF-8
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"600 characters",
         std::string(600, 'a') + "\n",
         {std::string(256, 'a'), std::string(256, 'a'), std::string(88, 'a')}},
        {"CR LF", "one\r\ntwo\r\n\r\nfour", {"one", "two", "", "four"}},
        {"a lone CR stays", "a\rb\n", {"a\rb"}},
        {"exactly 256 then the line end",
         std::string(256, 'x') + "\r\nnext\n",
         {std::string(256, 'x'), "next"}},
        {"a character across the cut",
         std::string(255, 'x') + e + "y\n",
         {std::string(255, 'x'), e + "y"}},
        {"binary bytes",
         std::string("\x00\x01\xff\x7f\n\x1b[2J", 9),
         {std::string("\x00\x01\xff\x7f", 4), "\x1b[2J"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.bytes), c.lines) << c.what;
}

TEST_F(FileViewerTest, AWindowOverTheDesktopShowsTheFileFromTheScrollOffset) {
    writeFile(path, "first line\n\tsecond\x01\n" + std::string(300, 'z') + "\n");
    auto* window = new TFileViewerWindow(path);
    TProgram::deskTop->insert(window);
    EXPECT_EQ(window->getBounds(), TProgram::deskTop->getExtent());
    EXPECT_EQ(window->title, path);
    EXPECT_TRUE(window->options & ofTileable);
    TFileViewer& v = *window->viewer;
    EXPECT_EQ(v.limit, (TPoint{256, 4}));
    app.redrawScreen();
    // Row 1 of the screen is the frame; the text starts one column in, on row 2.
    EXPECT_EQ(d.text(1, 2, 12), "first line  ");
    EXPECT_EQ(d.charAt(1, 3), U'\u25CB'); // a tab shows as its one glyph
    EXPECT_EQ(d.charAt(8, 3), U'\u263A'); // and so does ^A
    v.scrollTo(3, 0);
    app.redrawScreen();
    EXPECT_EQ(d.text(1, 2, 8), "st line ");
    EXPECT_EQ(d.text(1, 3, 6), "cond\u263A ");
    EXPECT_EQ(d.text(1, 4, 3), "zzz");
    window->close();
}

TEST_F(FileViewerTest, TwoWindowsOnOneFileScrollEachOnItsOwn) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    writeFile(path, text);
    auto* one = new TFileViewerWindow(path);
    auto* two = new TFileViewerWindow(path);
    TProgram::deskTop->insert(one);
    TProgram::deskTop->insert(two);
    EXPECT_EQ(two->number, one->number + 1);
    d.postKey(kbPgDn); // to the window in front
    d.onEmpty = [](THeadlessDriver& drv) { drv.postEvent(TEvent::command(cmQuit)); };
    app.run();
    EXPECT_GT(two->viewer->delta.y, 0);
    EXPECT_EQ(one->viewer->delta.y, 0);
    EXPECT_EQ(one->viewer->readLines(0, 100), two->viewer->readLines(0, 100));
}

TEST_F(FileViewerTest, WhatIsNoReadableRegularFileIsReportedAndLeavesNoWindow) {
    std::string shown;
    d.onEmpty = [&](THeadlessDriver& drv) {
        if (auto* box = dynamic_cast<TGroup*>(TView::TheTopView))
            box->forEach([&](TView* v) {
                if (auto* s = dynamic_cast<TStaticText*>(v)) shown = s->text;
            });
        drv.postKey(kbEnter);
    };
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string why;
    } cases[] = {
        {dir + "/none", std::strerror(ENOENT)},
        {dir, "Not a regular file"},
        {dir + "/pipe", "Not a regular file"}, // no writer: opening must not wait for one
        {"/dev/zero", "Not a regular file"},   // endless
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_EQ(app.validView(new TFileViewerWindow(c.path)), nullptr) << c.path;
        EXPECT_EQ(shown, "Unable to open " + c.path + "\n" + c.why);
    }
}

// Far more lines than the viewer marks: every line is still found where it is, from the top,
// the middle and the end, and drawn there.
TEST_F(FileViewerTest, ReadsTheLinesOnViewFromAnywhereInALongFile) {
    const int n = 300000;
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
    writeFile(path, text);
    auto* window = new TFileViewerWindow(path);
    TProgram::deskTop->insert(window);
    TFileViewer& v = *window->viewer;
    ASSERT_EQ(v.lineCount(), n);
    for (int first : {0, 65535, 65536, 123457, n - 2, 7, 200001})
        EXPECT_EQ(v.readLines(first, 2),
                  (std::vector<std::string>{"line " + std::to_string(first),
                                            "line " + std::to_string(first + 1)}))
            << first;
    EXPECT_EQ(v.readLines(n - 1, 5), std::vector<std::string>{"line " + std::to_string(n - 1)});
    v.scrollTo(0, n - v.size.y);
    app.redrawScreen();
    EXPECT_EQ(d.text(1, 2 + v.size.y - 1, 12), "line 299999 ");
    v.scrollTo(0, 1000);
    app.redrawScreen();
    EXPECT_EQ(d.text(1, 2, 10), "line 1000 ");
    window->close();
}

// A file far larger than the memory the program may take opens and shows its end: the viewer
// holds pages of it, never the whole. Runs in a child process with a limit on its memory.
TEST_F(FileViewerTest, AFileLargerThanTheMemoryAllowedOpens) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more memory than any limit would allow";
#else
    const off_t size = off_t(256) << 20;
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(f), size), 0); // sparse: zero bytes, no disk used
        std::fseek(f, 0, SEEK_END);
        std::fputs("end\n", f);
        std::fclose(f);
    }
    const int status = testmemory::runWithMemoryLimit(rlim_t(64) << 20, [&] {
        TFileViewerWindow window(path);
        TFileViewer& v = *window.viewer;
        bool ok = v.valid(cmValid) && v.lineCount() == size / 256 + 1 &&
                  v.readLines(v.lineCount() - 1, 1) == std::vector<std::string>{"end"};
        return ok ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
#endif
}

TEST_F(FileViewerTest, LowMemoryStopsReadingAndKeepsWhatWasRead) {
    setLowMemoryForTest(true);
    auto lines = linesOf("one\ntwo\n");
    setLowMemoryForTest(false);
    EXPECT_TRUE(lines.empty());
}

} // namespace
