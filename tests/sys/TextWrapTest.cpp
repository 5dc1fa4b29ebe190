/*
 * Checks how one text line is wrapped into rows no wider than a column count. quotePrefixLength
 * gives how many leading bytes form a quote prefix. wrapLine returns rows, each a start offset and
 * length into the line plus a count of prefix bytes shown before it. The helper shown rebuilds
 * each row's visible text from those three numbers, so the table cases compare what a reader sees.
 * The last test works from the offsets alone, checking that wrapping drops only blanks and keeps
 * every row within the width.
 */
#include "sys/TextWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows as they show: the repeated prefix, then the row's own bytes.
std::vector<std::string> shown(const std::string& line, int width) {
    // The first row must carry a prefix count of 0, since its slice already starts at the prefix:
    // in the quote case "> aaaa bbbb cccc" would otherwise show as "> > aaaa bbbb cccc".
    std::vector<std::string> out;
    for (const WrapRow& r : wrapLine(line, width))
        out.push_back(line.substr(0, r.prefix) + line.substr(r.start, r.length));
    return out;
}

TEST(TextWrapTest, QuotePrefixes) {
    // The markers '>', ':' and '|' count, and so does the blank after each, as in "> > text"
    // giving 4. Two initials before '>' count but four do not. Two leading blanks are allowed but
    // four give nothing. A marker must start the line, so "a > b" gives 0.
    const std::pair<const char*, size_t> cases[] = {
        {"> text", 2},     {">> text", 3},    {"> > text", 4}, {">text", 1},
        {"JS> text", 4},   {"JS>text", 3},    {": text", 2},   {"  | text", 4},
        {"plain text", 0}, {"Note: text", 0}, {"", 0},         {"    > far in", 0},
        {"ABCD> text", 0}, {"> ", 2},         {"a > b", 0},    {"|> mixed", 3},
    };
    for (const auto& [line, length] : cases)
        EXPECT_EQ(quotePrefixLength(line), length) << line;
}

TEST(TextWrapTest, LinesAreBrokenAtBlanksToTheWidth) {
    struct Case {
        const char* name;
        std::string line;
        int width;
        std::vector<std::string> rows;
    };
    const std::string e3 = "\xC3\xA9\xC3\xA9\xC3\xA9"; // three two-byte characters
    const std::string wide = "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97"; // 4 wide: 8 cols
    // For width 9, "one two" is 7 columns, and adding " three" would reach 13, so the row breaks
    // there. "three four" would be 10, so "three" stands alone, and "four five" fills exactly 9.
    // In the deep-quote case the prefix "> > > > " is 8 bytes, leaving 15 - 8 = 7 columns, fewer
    // than ten, so it is not repeated.
    const Case cases[] = {
        {"fits: one row", "short line", 20, {"short line"}},
        {"no width: one row", std::string(300, 'x'), 0, {std::string(300, 'x')}},
        {"at blanks, the blanks of a break not shown",
         "one two three four five",
         9,
         {"one two", "three", "four five"}},
        {"a blank right after the room ends the row there", "abcd efgh", 4, {"abcd", "efgh"}},
        {"a word longer than the row is cut",
         "see abcdefghijkl now",
         5,
         {"see", "abcde", "fghij", "kl", "now"}},
        {"the quote prefix on every continuation row",
         "> aaaa bbbb cccc dddd eeee ffff gggg",
         16,
         {"> aaaa bbbb cccc", "> dddd eeee ffff", "> gggg"}},
        {"nested quotes and initials",
         "JS>> one two three four five six seven",
         20,
         {"JS>> one two three", "JS>> four five six", "JS>> seven"}},
        {"a prefix that would leave less than ten columns is not repeated",
         "> > > > aaaa bbbb cccc",
         15,
         {"> > > > aaaa", "bbbb cccc"}},
        {"characters, not bytes, count", e3 + " " + e3 + " " + e3, 7, {e3 + " " + e3, e3}},
        {"wide characters take two columns",
         wide + " x",
         5,
         {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97", "x"}},
        {"indented text keeps its indent on the first row only",
         "    aaa bbb ccc",
         11,
         {"    aaa bbb", "ccc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.line, c.width), c.rows) << c.name;
}

TEST(TextWrapTest, EveryByteOfTheLineIsInARowOrABreak) {
    // 500 characters of words of every length, as a quoted-printable paragraph decodes.
    std::string line = "> ";
    // Word i is 1 + i % 13 copies of the letter 'a' + i % 26, so lengths cycle from 1 to 13 and
    // some words exceed a 20-column row and must be cut.
    for (int i = 0; line.size() < 500; ++i)
        line += std::string(1 + i % 13, static_cast<char>('a' + i % 26)) + " ";
    for (int width : {20, 80, 132}) {
        std::string joined;
        size_t next = 0;
        for (const WrapRow& r : wrapLine(line, width)) {
            // Only blanks lie between one row and the next.
            for (size_t i = next; i < r.start; ++i)
                EXPECT_EQ(line[i], ' ') << width;
            // The line is plain ASCII, so each byte, including the repeated prefix bytes, is one
            // column.
            const int columns = static_cast<int>(r.prefix + r.length);
            EXPECT_LE(columns, width);
            joined += line.substr(r.start, r.length);
            next = r.start + r.length;
        }
        // With every blank removed from both sides, equality shows the rows hold each non-blank
        // byte once and in order. joined takes only row slices, so repeated prefixes are not
        // counted twice.
        std::string words = line;
        std::erase(words, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, words) << width;
    }
}

} // namespace
