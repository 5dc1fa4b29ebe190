/*
 * Checks how a .newsrc is read and written, and how ArticleRanges keep read articles. It covers
 * which lines count as groups, how bad range items are dropped, how ranges merge, which numbers
 * count as missing, and that other lines come back unchanged.
 */
#include "sync/Newsrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

// ':' means subscribed and '!' not; the written form drops the CR and puts a blank after the mark,
// as "rec.humor: 1,3-4" shows.
TEST(NewsrcTest, ReadsGroupsSubscriptionAndRanges) {
    Newsrc n = Newsrc::parse("comp.lang.c: 1-345,350\n"
                             "alt.test! 1-5\n"
                             "de.etc.misc:\n"
                             "options -n all\n"
                             "rec.humor:1,3-4\r\n");
    auto& l = n.lines();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0].group, "comp.lang.c");
    EXPECT_TRUE(l[0].subscribed);
    EXPECT_TRUE(l[0].read.contains(345));
    EXPECT_FALSE(l[0].read.contains(346));
    EXPECT_TRUE(l[0].read.contains(350));
    EXPECT_FALSE(l[1].subscribed);
    EXPECT_TRUE(l[2].isGroup());
    EXPECT_TRUE(l[2].read.empty());
    EXPECT_FALSE(l[3].isGroup()); // kept as it came
    EXPECT_EQ(l[4].read.text(), "1,3-4");
    EXPECT_EQ(n.text(), "comp.lang.c: 1-345,350\nalt.test! 1-5\nde.etc.misc:\noptions -n all\n"
                        "rec.humor: 1,3-4\n");
}

// Each bad item is dropped alone and the rest kept; the good ones are sorted and merged, so " 3 ,
// 1-2 ,," gives "1-3".
TEST(NewsrcTest, BadRangesArePassedOverAndTheGoodOnesTaken) {
    struct Case {
        const char* ranges;
        const char* kept;
    } cases[] = {
        {"1-5,x,7", "1-5,7"},
        {"9-3,4", "4"},                                   // reversed range
        {"1-,2", "2"},                                    // open range
        {"99999999999999999999999,6", "6"},               // does not fit
        {"18446744073709551615", "18446744073709551615"}, // the largest number
        {" 3 , 1-2 ,,", "1-3"},                           // blanks, empty items, merged
        {"5-10,1-4,12,11", "1-12"},                       // unordered and adjacent
    };
    for (const Case& c : cases) {
        Newsrc n = Newsrc::parse(std::string("g: ") + c.ranges + "\n");
        EXPECT_EQ(n.lines().at(0).read.text(), c.kept) << c.ranges;
    }
}

// missing(from, to, limit) lists the unread numbers from 'from' to 'to', at most limit of them.
// With 1-10 and 15-20 read, missing(5, 25, 3) gives 11, 12 and 13; a 'from' above 'to' gives none.
TEST(NewsrcTest, MissingNumbersStopAtTheLimitAndSkipReadRanges) {
    ArticleRanges r;
    r.add(1, 10);
    r.add(15, 20);
    EXPECT_EQ(r.missing(1, 25, 100), (std::vector<uint64_t>{11, 12, 13, 14, 21, 22, 23, 24, 25}));
    EXPECT_EQ(r.missing(5, 25, 3), (std::vector<uint64_t>{11, 12, 13}));
    EXPECT_TRUE(r.missing(3, 9, 10).empty());
    EXPECT_TRUE(r.missing(9, 3, 10).empty());
    // At the top of the number range the walk ends without wrapping round.
    constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
    ArticleRanges t;
    t.add(top - 1, top);
    // top-1 and top are read, so only top-3 and top-2 remain, and the walk stops at top.
    EXPECT_EQ(t.missing(top - 3, top, 10), (std::vector<uint64_t>{top - 3, top - 2}));
    // Adding 0 to top takes in the earlier range, leaving one range.
    t.add(0, top);
    EXPECT_EQ(t.text(), "0-18446744073709551615");
}

// A single number counts as read just like a range, and "5,6-7" joins into one run from 5 to 7.
TEST(NewsrcTest, ASingleArticleIsReadAsFetched) {
    struct Case {
        const char* ranges;
        std::vector<uint64_t> missing; // of 1 to 7
    } cases[] = {
        {"5", {1, 2, 3, 4, 6, 7}},
        {"1-3,5", {4, 6, 7}},
        {"1,3,5,7", {2, 4, 6}},
        {"5,6-7", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranges);
        Newsrc n = Newsrc::parse(std::string("g: ") + c.ranges + "\n");
        const ArticleRanges& read = n.lines().at(0).read;
        EXPECT_EQ(read.missing(1, 7, 100), c.missing);
        EXPECT_TRUE(read.missing(5, 5, 100).empty()) << "article 5 itself";
        // For each number from 1 to 7, contains must agree with missing.
        for (uint64_t n = 1; n <= 7; ++n)
            EXPECT_EQ(read.contains(n),
                      std::find(c.missing.begin(), c.missing.end(), n) == c.missing.end())
                << n;
    }
}

// "not a group" has a blank in its name, "plain" has no mark and ":1-2" has no name. Each is kept
// and written back, a final newline is added, and find sees only real groups.
TEST(NewsrcTest, LinesThatAreNoGroupLinesSurviveARewrite) {
    // A name with a blank, a line without a mark, an empty line and no final newline.
    std::string text = "not a group: 1\nplain\n\n:1-2\ngroup.a: 3";
    Newsrc n = Newsrc::parse(text);
    EXPECT_EQ(n.text(), "not a group: 1\nplain\n\n:1-2\ngroup.a: 3\n");
    ASSERT_NE(n.find("group.a"), nullptr);
    EXPECT_EQ(n.find("plain"), nullptr);
}
