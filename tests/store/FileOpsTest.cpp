/*
 * Checks the file helpers: range deletion on an open stream, copying with append or overwrite,
 * Ctrl-Z stripping, CR LF conversion, big-endian length writing, directory change and the spooler
 * check. Failures go to RecordingReporter, which collects each message text, the report kinds and
 * the scripted answers.
 */
#include "store/FileOps.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace storetest;

namespace {

// The repeating alphabet makes a wrong offset show up as wrong letters.
std::string pattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(FileOpsTest, DeleteRange) {
    TempDir dir;
    RecordingReporter reports;
    const std::string original = pattern(900);
    // A range past the end stops at the end, and an empty range changes nothing. A start after the
    // end fails, and that is the only case that reports.
    struct Case {
        int64_t from, to;
        bool ok;
        std::string result;
    } cases[] = {
        {100, 500, true, original.substr(0, 100) + original.substr(500)},
        {0, 900, true, ""},
        {800, 5000, true, original.substr(0, 800)}, // the end of the file ends the range
        {300, 300, true, original},
        {500, 100, false, original},
    };
    for (const Case& c : cases) {
        std::string path = dir / "file";
        writeFile(path, original);
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        char head[10];
        // Reading ten bytes first fills the stream's buffer. The read after deleteRange must still
        // yield the whole new file, so the call leaves the stream reading from the start with the
        // stale bytes gone.
        ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head); // the stream has buffered
        EXPECT_EQ(deleteRange(f, c.from, c.to), c.ok) << c.from << ".." << c.to;
        // The stream reads the file as it now is.
        std::string through(1000, '\0');
        through.resize(std::fread(through.data(), 1, through.size(), f));
        std::fclose(f);
        EXPECT_EQ(readFile(path), c.result) << c.from << ".." << c.to;
        EXPECT_EQ(through, c.result);
    }
    EXPECT_EQ(reports.texts,
              std::vector<std::string>{"Unable to delete message\nInvalid argument"});
}

TEST(FileOpsTest, CopyFile) {
    TempDir dir;
    RecordingReporter reports;
    std::string src = dir / "src", dst = dir / "dst";
    writeFile(src, pattern(10000));
    writeFile(dst, "head");
    EXPECT_TRUE(copyFile(dst, src, true));
    EXPECT_EQ(readFile(dst), "head" + pattern(10000));
    EXPECT_TRUE(copyFile(dst, src, false));
    EXPECT_EQ(readFile(dst), pattern(10000));
    // A file appended to itself is doubled, not grown without end; copied over itself, kept.
    EXPECT_TRUE(copyFile(src, src, true));
    EXPECT_EQ(readFile(src), pattern(10000) + pattern(10000));
    EXPECT_TRUE(copyFile(src, src, false));
    EXPECT_EQ(readFile(src), pattern(10000) + pattern(10000));
    EXPECT_TRUE(reports.texts.empty());

    // A missing source and a destination in a missing directory both fail. Each is reported as
    // Unable to open, followed by the path and the system error text.
    EXPECT_FALSE(copyFile(dst, dir / "none", true));
    EXPECT_FALSE(copyFile(dir / "no/dir", src, true));
    EXPECT_EQ(reports.texts,
              (std::vector<std::string>{
                  "Unable to open " + (dir / "none") + "\nNo such file or directory",
                  "Unable to open " + (dir / "no/dir") + "\nNo such file or directory"}));
}

TEST(FileOpsTest, StripCtrlZAndCrLfToLf) {
    TempDir dir;
    std::string path = dir / "text";
    struct Strip {
        std::string in, out;
    } strips[] = {{"ab\x1a\x1a", "ab\x1a"}, {"", ""}, {"ab", "ab"}, {"\x1a", ""}};
    // Only one final Ctrl-Z is removed, so two become one; a missing file returns false.
    for (const Strip& c : strips) {
        writeFile(path, c.in);
        EXPECT_TRUE(stripCtrlZ(path));
        EXPECT_EQ(readFile(path), c.out);
    }
    EXPECT_FALSE(stripCtrlZ(dir / "none"));

    struct Crlf {
        std::string in, out;
        long pieces;
    } crlfs[] = {
        {"a\r\nb\r\n", "a\nb\n", 2},
        {std::string(254, 'x') + "\r\n", std::string(254, 'x') + "\n", 1},
        // The CR fills a piece of 256: the pair is split and stays.
        {std::string(255, 'x') + "\r\nz\r\n", std::string(255, 'x') + "\r\nz\n", 3},
        {std::string(600, 'y') + "\n", std::string(600, 'y') + "\n", 3},
        {"lone\rcr\r", "lone\rcr\r", 1},
        {"", "", 0},
    };
    // A piece is a read that ends at a newline, after 256 bytes or at end of file, and the number
    // of pieces is returned. With 255 x's, the x's and the CR fill the first piece, the LF is the
    // second and z CR LF the third, so that split pair stays. 600 letters plus LF take 256, 256
    // and 89.
    for (const Crlf& c : crlfs) {
        writeFile(path, c.in);
        EXPECT_EQ(crlfToLf(path), c.pieces);
        EXPECT_EQ(readFile(path), c.out);
    }
    // Long enough to take several reads.
    std::string big, bigOut;
    for (int i = 0; i < 20000; ++i) {
        big += "line " + std::to_string(i) + "\r\n";
        bigOut += "line " + std::to_string(i) + "\n";
    }
    writeFile(path, big);
    EXPECT_EQ(crlfToLf(path), 20000);
    EXPECT_EQ(readFile(path), bigOut);
    // A missing file converts nothing and returns 0.
    EXPECT_EQ(crlfToLf(dir / "none"), 0);
}

TEST(FileOpsTest, PutLength32AndChangeDir) {
    TempDir dir;
    std::string path = dir / "len";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Lengths go out as four bytes, most significant first, so 300 is 00 00 01 2C.
    EXPECT_TRUE(putLength32(f, 300));
    EXPECT_TRUE(putLength32(f, 0x89ABCDEF));
    std::fclose(f);
    EXPECT_EQ(readFile(path), std::string("\0\0\x01\x2C\x89\xAB\xCD\xEF", 8));

    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    EXPECT_TRUE(changeDir(dir.str()));
    char now[4096];
    ASSERT_NE(::getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::filesystem::canonical(now), std::filesystem::canonical(dir.path));
    EXPECT_FALSE(changeDir(dir / "none"));
    // The old directory is restored so later tests run where they started.
    EXPECT_TRUE(changeDir(old));
}

TEST(FileOpsTest, PrinterReadyLooksForTheSpooler) {
    TempDir dir;
    RecordingReporter reports;
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", dir.str().c_str(), 1);

    // With PATH holding only the empty temp directory, the first answer retries the check and the
    // second cancels. The error therefore shows twice, each time as a retry report.
    reports.answers = {true, false}; // OK tries again, Cancel gives up
    EXPECT_FALSE(printerReady());
    EXPECT_EQ(reports.texts,
              std::vector<std::string>(
                  2, "Printer error: lpr, the print spooler, was not found on PATH"));
    EXPECT_EQ(reports.kinds, std::vector<ReportKind>(2, ReportKind::retry));

    reports.texts.clear();
    writeFile(dir / "lpr", "#!/bin/sh\ncat >/dev/null\n");
    ::chmod((dir / "lpr").c_str(), 0755);
    // Once an executable lpr is on PATH, the check passes without a report; PATH is then put back.
    EXPECT_TRUE(printerReady());
    EXPECT_TRUE(reports.texts.empty());
    ::setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
