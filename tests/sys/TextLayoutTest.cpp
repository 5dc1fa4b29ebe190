/*
 * Tests the cluster decoder and the cut, pad and fold helpers that work on its clusters.
 * clusters() slices the input by each cluster's byte count as the callback reports it, so the
 * pieces only match if the counts cover the text exactly. The cases cover combining marks, wide
 * characters, joined emoji sequences, invalid lead bytes taken one at a time, and a zero-width
 * byte order mark. Every cut by columns, bytes or characters must fall on a cluster boundary.
 */
#include "sys/TextCut.h"
#include "sys/TextDecode.h"
#include "sys/TextFold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The clusters of a text as "width:text" pieces.
std::vector<std::string> clusters(std::string_view text) {
    std::vector<std::string> out;
    // at advances by each cluster's bytes, which relies on the callback coming in text order with
    // no gaps.
    size_t at = 0;
    decodeClusters(text, [&](const TextCluster& c) {
        out.push_back(std::to_string(c.width) + ":" + std::string(text.substr(at, c.bytes)));
        at += c.bytes;
    });
    return out;
}

TEST(TextLayoutTest, ClustersAndTheirWidths) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        const char* text;
        V clusters;
        // The sum of the cluster widths, which textWidth must return.
        int width;
    } cases[] = {
        {"ASCII", "Re: x", {"1:R", "1:e", "1::", "1: ", "1:x"}, 5},
        {"Latin composed", "Caf\xC3\xA9", {"1:C", "1:a", "1:f", "1:\xC3\xA9"}, 4},
        {"Latin with a combining accent", "Cafe\xCC\x81", {"1:C", "1:a", "1:f", "1:e\xCC\x81"}, 4},
        {"two marks on one letter", "a\xCC\x81\xCC\xA3!", {"1:a\xCC\x81\xCC\xA3", "1:!"}, 2},
        {"CJK", "\xE4\xBC\x9A\xE8\xAE\xAE", {"2:\xE4\xBC\x9A", "2:\xE8\xAE\xAE"}, 4},
        {"Hangul syllable", "\xED\x95\x9C", {"2:\xED\x95\x9C"}, 2},
        {"Hangul jamo: leading consonant and vowel",
         "\xE1\x84\x92\xE1\x85\xA1",
         {"2:\xE1\x84\x92\xE1\x85\xA1"},
         2},
        {"emoji", "\xF0\x9F\x98\x80\xE2\x98\x95", {"2:\xF0\x9F\x98\x80", "2:\xE2\x98\x95"}, 4},
        {"emoji with skin tone",
         "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
         {"2:\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
         2},
        {"ZWJ sequence",
         "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB.",
         {"2:\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", "1:."},
         3},
        {"flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", {"2:\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"}, 2},
        {"variation selector", "\xE2\x9C\x8C\xEF\xB8\x8F", {"1:\xE2\x9C\x8C\xEF\xB8\x8F"}, 1},
        {"a mark without a letter", "\xCC\x81x", {"1:\xCC\x81", "1:x"}, 2},
        {"byte order mark", "\xEF\xBB\xBFok", {"0:\xEF\xBB\xBF", "1:o", "1:k"}, 2},
        {"ISO-8859-1 byte", "\xE9t\xE9", {"1:\xE9", "1:t", "1:\xE9"}, 3},
        // C0 and C1 would only start overlong forms: bytes of their own, not '/' and DEL.
        {"overlong lead bytes", "\xC0\xAF\xC1\xBF", {"1:\xC0", "1:\xAF", "1:\xC1", "1:\xBF"}, 4},
        {"control byte", "a\tb", {"1:a", "1:\t", "1:b"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clusters(c.text), c.clusters);
        EXPECT_EQ(textWidth(c.text), c.width);
    }
}

TEST(TextLayoutTest, CutsFallBetweenClustersAndColumns) {
    // Five clusters of widths 1, 2, 1, 2 and 1 and sizes 1, 3, 3, 4 and 1 bytes, so boundaries
    // fall at bytes 1, 4, 7, 11 and 12 and at columns 1, 3, 4, 6 and 7.
    const std::string mixed = "a\xE4\xBC\x9A"
                              "e\xCC\x81"
                              "\xF0\x9F\x98\x80z"; // a会é😀z
    // Each cut keeps the longest prefix ending on a boundary: cutText 6 stops at byte 4 because
    // the accented e ends at 7, and firstColumns 2 stops at column 1 because the wide character
    // ends at 3. skipColumns 2 lands inside the wide character, whose remaining column becomes a
    // space.
    struct Case {
        const char* what;
        std::string got;
        std::string expected;
    } cases[] = {
        {"columns: a wide character never half in", std::string(firstColumns(mixed, 2)), "a"},
        {"columns: the wide one fits", std::string(firstColumns(mixed, 3)), "a\xE4\xBC\x9A"},
        {"columns: the accent stays with its letter", std::string(firstColumns(mixed, 4)),
         "a\xE4\xBC\x9A"
         "e\xCC\x81"},
        {"columns: all", std::string(firstColumns(mixed, 99)), mixed},
        {"bytes: not between a letter and its accent", cutText(mixed, 6), "a\xE4\xBC\x9A"},
        {"bytes: the whole cluster", cutText(mixed, 7),
         "a\xE4\xBC\x9A"
         "e\xCC\x81"},
        {"bytes: not inside a character", cutText(mixed, 9),
         "a\xE4\xBC\x9A"
         "e\xCC\x81"},
        {"characters", std::string(firstChars(mixed, 3)),
         "a\xE4\xBC\x9A"
         "e\xCC\x81"},
        {"skipped characters", std::string(skipChars(mixed, 3)), "\xF0\x9F\x98\x80z"},
        {"scrolled into a wide character", skipColumns(mixed, 2), " e\xCC\x81\xF0\x9F\x98\x80z"},
        {"scrolled past it", skipColumns(mixed, 3), "e\xCC\x81\xF0\x9F\x98\x80z"},
        {"padded to columns", padText("\xE4\xBC\x9A", 4), "\xE4\xBC\x9A  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

// Two texts must fold alike exactly when same is true: case and composition are folded away, while
// accents and full-width forms stay distinct.
TEST(TextLayoutTest, FoldingAsTheReaderSeesText) {
    struct Case {
        const char* what;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"ASCII", "Kernel PANIC", "kernel panic", true},
        {"every ASCII letter", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true},
        {"Latin", "ZO\xC3\x8B", "zo\xC3\xAB", true},
        {"Cyrillic", "\xD0\x9B\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBC",
         "\xD0\xBB\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBC", true},
        {"Greek final sigma", "\xCE\xA3", "\xCF\x82", true},
        {"sharp s",
         "Stra\xC3\x9F"
         "e",
         "STRASSE", true},
        {"accent typed apart", "Cafe\xCC\x81", "caf\xC3\xA9", true},
        {"ISO-8859-1 byte", "caf\xE9", "CAF\xC3\x89", true},
        {"accents are not dropped", "cafe", "caf\xC3\xA9", false},
        {"full-width letters stay apart", "\xEF\xBC\xA1", "a", false},
        {"CJK unchanged", "\xE4\xBC\x9A\xE8\xAE\xAE", "\xE4\xBC\x9A\xE8\xAE\xAE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(foldText(c.a) == foldText(c.b), c.same);
    }
    EXPECT_EQ(foldText("Line\nTwo\t"), "line\ntwo\t"); // controls stay for the body's lines
}

} // namespace
