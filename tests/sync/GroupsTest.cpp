/*
 * Checks which texts count as newsgroup names or as wildmat patterns, how a group list is laid out
 * for the terminal, and how subscribing and unsubscribing rewrite a .newsrc and report on each
 * group.
 */
#include "sync/Groups.h"

#include <gtest/gtest.h>

// Non-ASCII UTF-8 and '+' are allowed in a name; '*', '?', '[', '\\', ',', '!' and ':' make a
// pattern only; blanks, control bytes, bad UTF-8 and the empty text are neither.
TEST(GroupsTest, NamesAndPatternsThatCannotGoOutAreKnown) {
    struct Case {
        const char* text;
        bool group;
        bool pattern;
    } cases[] = {
        {"comp.lang.c", true, true},
        {"comp.lang.c++", true, true},
        {"de.soc.bücher", true, true},
        {"comp.*", false, true},
        {"de.*,!de.alt.*", false, true},
        {"a?c", false, true},
        {"[ab].test", false, true},
        {"a\\b", false, true},
        {"news:group", false, true}, // a .newsrc line would end its name there
        {"two words", false, false},
        {"x\r\nQUIT", false, false}, // a second command
        {"x\tgroup", false, false},
        {"a\x1b[2Jb", false, false},
        {"a\xc2\x9b"
         "b",
         false, false}, // C1 control: a CSI to some terminals
        {"bad\xff", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isGroupName(c.text), c.group) << c.text;
        EXPECT_EQ(isWildmatArgument(c.text), c.pattern) << c.text;
    }
}

// Rows are sorted, and descriptions start at column 12, two past the 10-byte "test.plain"; the
// 40-byte name does not move that column and is just followed by two blanks. A tab shows as a
// blank, other control bytes as '?', and an empty description leaves no trailing blank.
TEST(GroupsTest, TheListingIsSortedAlignedAndShowsNoControlByte) {
    std::string longName(40, 'l');
    EXPECT_EQ(groupListing({{"test.b", "Bee\x1b]0;owned\x07 group"},
                            {"a.c", "Tab\there"},
                            {"test.plain", ""},
                            {longName, "Long"},
                            {"evil\x1b[2J", "Name"}}),
              "a.c         Tab here\n"
              "evil?[2J    Name\n" +
                  longName + "  Long\n" + // too long to move the column
                  "test.b      Bee?]0;owned? group\n"
                  "test.plain\n");
    EXPECT_EQ(groupListing({}), "");
}

// Subscribing turns '!' into ':' and keeps the read ranges; an unknown group is appended with no
// ranges.
TEST(GroupsTest, SubscribingKeepsWhatWasReadAndSaysWhatChanged) {
    Newsrc n = Newsrc::parse("comp.lang.c: 1-345\nalt.test! 1-5\noptions -n all\n");
    std::vector<std::string> report;
    EXPECT_TRUE(changeSubscriptions(n, {"alt.test", "new.group", "comp.lang.c"}, true, report));
    EXPECT_EQ(n.text(), "comp.lang.c: 1-345\nalt.test: 1-5\noptions -n all\nnew.group:\n");
    EXPECT_EQ(report, (std::vector<std::string>{"subscribed to alt.test", "subscribed to new.group",
                                                "comp.lang.c: subscribed already"}));
    report.clear();
    EXPECT_TRUE(changeSubscriptions(n, {"comp.lang.c", "not.there"}, false, report));
    EXPECT_EQ(n.text(), "comp.lang.c! 1-345\nalt.test: 1-5\noptions -n all\nnew.group:\n");
    EXPECT_EQ(report, (std::vector<std::string>{"unsubscribed from comp.lang.c",
                                                "not.there: not subscribed"}));
    report.clear();
    // Nothing changes here, so the result is false; the call before changed one group and returned
    // true.
    EXPECT_FALSE(changeSubscriptions(n, {"comp.lang.c"}, false, report));
}
