// Tests of TFileScanner's line views: they hand out the same lines as getLine, across refills.
#include "store/FileScanner.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;

TEST(FileScannerTest, PeekLineGivesWhatGetLineGivesAcrossRefills) {
    TempDir dir;
    // Lines of many lengths, some longer than a piece or than the buffer, the last unended.
    std::string bytes;
    for (int i = 0; i < 60; ++i)
        bytes += std::string(static_cast<size_t>((i * 37) % 310), static_cast<char>('a' + i % 26)) +
                 "\n";
    bytes += "\n\nno newline at the end";
    const std::string path = dir / "lines.txt";
    writeFile(path, bytes);

    struct Case {
        size_t buffer, max;
    } cases[] = {{16, 16}, {16, 5}, {255, 255}, {300, 255}, {300, 1}, {256 * 1024, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE("buffer " + std::to_string(c.buffer) + ", max " + std::to_string(c.max));
        TFileScanner peeked, copied;
        ASSERT_TRUE(peeked.open(path, c.buffer));
        ASSERT_TRUE(copied.open(path, c.buffer));
        std::string line(c.max, '\0'), joined;
        for (;;) {
            std::string_view view = peeked.peekLine(c.max);
            size_t n = copied.getLine(line.data(), c.max);
            ASSERT_EQ(view, std::string_view(line.data(), n));
            EXPECT_EQ(peeked.tell(), copied.tell() - static_cast<int64_t>(n));
            if (n == 0) break;
            joined += view;
            peeked.advance(view.size());
        }
        EXPECT_EQ(joined, bytes);
        EXPECT_TRUE(peeked.peekLine(c.max).empty());
    }
}
