#include "app/ReaderApp.h"
#include "reading/MessageLine.h"
#include "store/AreaList.h"
#include "store/DateParts.h"
#include "store/DisplayName.h"
#include "store/MessageOrder.h"
#include "store/MsgList.h"
#include "store/SetupRecord.h"
#include "sys/NoCase.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Msg {
    std::string subject, from, date;
};

TIndexEntry* makeEntry(const Msg& m, long offset = 0) {
    return new TIndexEntry(offset, "", m.subject, m.from, m.date, "100", "12");
}

class OrderTest : public ::testing::Test {
  protected:
    void TearDown() override {
        sortKey = sortBySubject;
        setup.options.threadingStyle = 0;
    }

    void use(int16_t key, int16_t style = 0) {
        sortKey = key;
        setup.options.threadingStyle = style;
    }

    // The file positions of the messages in list order, after inserting them one by one.
    static std::vector<long> orderOf(const std::vector<Msg>& msgs) {
        TMsgCollection list;
        for (size_t i = 0; i < msgs.size(); ++i)
            list.insert(makeEntry(msgs[i], static_cast<long>(i)));
        std::vector<long> order;
        for (ccIndex i = 0; i < list.getCount(); ++i)
            order.push_back(static_cast<long>(list.entry(i)->offset));
        return order;
    }
};

TEST_F(OrderTest, SubjectOrderFollowsTheThreadingStyleAndKeepsFileOrderForEqualSubjects) {
    struct Case {
        int16_t style;
        std::vector<std::string> subjects; // in file order
        std::vector<long> expected;        // file positions in list order
    };
    const Case cases[] = {
        // Case is ignored for a-z only: "Re: apple" is "RE: APPLE", after "BANANA".
        {0, {"banana", "Re: apple", "apple"}, {2, 0, 1}},
        {1, {"banana", "Re: apple", "apple"}, {1, 2, 0}},
        {2, {"banana", "Re: apple", "apple"}, {1, 2, 0}},
        {3, {"banana", "Re: apple", "apple"}, {1, 2, 0}},
        // Equal ignoring case: file order.
        {0, {"Hello", "HELLO", "hello", "Hellp"}, {0, 1, 2, 3}},
        // Only one leading "re: " is skipped.
        {1, {"re: re: b", "re: c", "RE: b"}, {2, 1, 0}},
        // Bytes above 0x7F come after ASCII; a shorter subject comes before its extensions.
        {0, {"\xC3\xA9t\xC3\xA9", "zebra", "zeb"}, {2, 1, 0}},
        // Letters outside a-z keep their case.
        {0, {"\xC3\xA9", "\xC3\x89"}, {1, 0}},
    };
    for (const auto& c : cases) {
        use(sortBySubject, c.style);
        std::vector<Msg> msgs;
        for (const auto& s : c.subjects)
            msgs.push_back({s, "x@y", ""});
        SCOPED_TRACE(c.subjects[0] + " style " + std::to_string(c.style));
        EXPECT_EQ(orderOf(msgs), c.expected);
    }
}

TEST_F(OrderTest, AuthorOrderComparesTheNamePartOfTheFirst29Characters) {
    use(sortByAuthor);
    const std::vector<Msg> msgs = {
        {"", "zed@host (Adam Smith)", ""},    // 0: by "Adam Smith"
        {"", "Carol Jones <carol@host>", ""}, // 1: by "Carol Jones "
        {"", "bob@host", ""},                 // 2: by "bob"
        {"", "carol jones <other@host>", ""}, // 3: equal to 1 ignoring case: after it
        {"", "Carol Jones<c@h>", ""},         // 4: no blank: before "Carol Jones "
        {"", "a@host (Zoe)", ""},             // 5
        {"", "x@a-very-long-host-name.example (Aaron)", ""}, // 6: "(" beyond 29: by "x"
    };
    EXPECT_EQ(orderOf(msgs), (std::vector<long>{0, 2, 4, 1, 3, 6, 5}));
}

TEST_F(OrderTest, DateOrderComparesYearTextMonthAndDayAndListsSameDayInReverseFileOrder) {
    use(sortByDate);
    const std::vector<Msg> msgs = {
        {"", "", "Tue, 05 Jul 1994 10:00:00 GMT"}, // 0: 94 Jul 5
        {"", "", "5 Jul 94 09:00"},                // 1: the same day
        {"", "", "Tuesday, 05 Jul 1994"},          // 2: no year in 16 characters: first
        {"", "", "Mon, 1 Jan 2001 00:00:00"},      // 3: "01" before "94"
        {"", "", "Fri, 2 Sept 1994 12:00"},        // 4: September
        {"", "", "Sat, 3 Xyz 1994 12:00"},         // 5: no month: after December
        {"", "", "Thu, 30 Dec 1994 12:00"},        // 6
        {"", "", "Mon, 4 Jul 1994 23:59"},         // 7: the day before 0 and 1
        {"", "", "05 Jul 1994 23:00"},             // 8: the same day as 0 and 1 again
        {"", "", ""},                              // 9: empty: with 2, in reverse order
    };
    EXPECT_EQ(orderOf(msgs), (std::vector<long>{9, 2, 3, 7, 8, 1, 0, 4, 6, 5}));
}

TEST_F(OrderTest, CompareNeverAnswersZero) {
    TIndexEntry* a = makeEntry({"same", "same@host", "1 Jan 94"});
    TIndexEntry* b = makeEntry({"SAME", "SAME@host", "1 Jan 94"});
    struct Case {
        int16_t key;
        int expected;
    };
    for (const Case c : {Case{sortByDate, 1}, Case{sortByAuthor, -1}, Case{sortBySubject, -1}}) {
        use(c.key);
        TMsgCollection list;
        EXPECT_EQ(list.compare(a, b), c.expected) << c.key;
        EXPECT_EQ(list.compare(b, a), c.expected) << c.key;
    }
    delete a;
    delete b;
}

// Loading a whole index at once must give exactly the list that inserting the entries one by one
// gives, ties included: many equal subjects, authors and days, in random file order.
TEST_F(OrderTest, InsertAllGivesTheOrderOfOneByOneInsertion) {
    std::mt19937 rng(12345);
    const char* subjects[] = {"alpha",    "Re: alpha", "ALPHA", "beta",
                              "re: Beta", "",          "Re: ",  "gamma"};
    const char* froms[] = {"a@h (Ann)", "Ann <x@h>", "ann@h", "(ann)", "Bob <b@h>", "bob@h", "x"};
    const char* dates[] = {"Tue, 05 Jul 1994 10:00",
                           "5 Jul 94",
                           "6 jul 94",
                           "Wed, 1 Jan 2001",
                           "junk",
                           "",
                           "31 Dec 93 1:00",
                           "Mon, 04 Jul 1994 09:00"};
    auto pick = [&](const auto& table) { return std::string(table[rng() % std::size(table)]); };
    std::vector<Msg> msgs;
    for (int i = 0; i < 600; ++i)
        msgs.push_back({pick(subjects), pick(froms), pick(dates)});

    for (int16_t key : {sortByDate, sortByAuthor, sortBySubject}) {
        for (int16_t style : {0, 1}) {
            use(key, style);
            SCOPED_TRACE(std::to_string(key) + " " + std::to_string(style));
            TMsgCollection oneByOne, atOnce;
            std::vector<TIndexEntry*> batch;
            // Some entries already in the list before the batch arrives.
            for (size_t i = 0; i < msgs.size(); ++i) {
                oneByOne.insert(makeEntry(msgs[i], static_cast<long>(i)));
                if (i < 50)
                    atOnce.insert(makeEntry(msgs[i], static_cast<long>(i)));
                else
                    batch.push_back(makeEntry(msgs[i], static_cast<long>(i)));
            }
            atOnce.insertAll(std::move(batch));
            ASSERT_EQ(atOnce.getCount(), oneByOne.getCount());
            for (ccIndex i = 0; i < oneByOne.getCount(); ++i)
                ASSERT_EQ(atOnce.entry(i)->offset, oneByOne.entry(i)->offset) << "at " << i;
        }
    }
}

TEST_F(OrderTest, MessageLineShowsMarkLinesSubjectColumnAndAuthor) {
    struct Case {
        int16_t style;
        uint8_t flags;
        std::string lines, marks, subject, from;
        int width;
        std::string expected;
    };
    const std::string longSubject(60, 's');
    const Case cases[] = {
        {0, 0, "12", "", "Re: hello", "Ann Lee <ann@h>", 80,
         "    12 Re: hello" + std::string(36, ' ') + " Ann Lee " + std::string(14, ' ')},
        {2, msgRead, "12", "", "Re: hello", "ann@h", 80,
         "*   12 hello" + std::string(40, ' ') + " ann" + std::string(19, ' ')},
        {3, msgRead | msgKilled, "-", ">>>", "Re: hello", "ann@h (Ann)", 80,
         "k    - >>>hello" + std::string(37, ' ') + " Ann" + std::string(19, ' ')},
        // The subject column is cut at 45; a long Lines text widens the line.
        {0, 0, "1234567", "", longSubject, "a", 80,
         " 1234567 " + std::string(45, 's') + " a" + std::string(21, ' ')},
        // The author's name is not cut, the whole line is.
        {1, 0, "1", "", "s", std::string(30, 'n') + "@h", 80,
         "     1 s" + std::string(44, ' ') + " " + std::string(27, 'n')},
        {0, 0, "12", "", "hi", "a", 10, "    12 hi "},
        // UTF-8 text: padded to columns, so the author starts in the same column, and cut at a
        // character boundary, by bytes for the subject and by characters for the line.
        {0, 0, "3", "", "Pl\xC3\xB6ssl", "Fran\xC3\xA7ois <f@h>", 80,
         "     3 Pl\xC3\xB6ssl" + std::string(39, ' ') + " Fran\xC3\xA7ois " +
             std::string(13, ' ')},
        {0, 0, "3", "", std::string(44, 's') + "\xC3\xA9", "a", 80,
         "     3 " + std::string(44, 's') + "  a" + std::string(21, ' ')},
        {0, 0, "3", "", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "a", 10,
         "     3 \xC3\xA9\xC3\xA9\xC3\xA9"},
        // Encoded words are shown decoded.
        {0, 0, "3", "", "Re: =?UTF-8?Q?Caf=C3=A9?= list", "=?ISO-8859-1?Q?Herv=E9?= <h@x>", 80,
         "     3 Re: Caf\xC3\xA9 list" + std::string(32, ' ') + " Herv\xC3\xA9 " +
             std::string(16, ' ')},
    };
    for (const auto& c : cases) {
        use(sortBySubject, c.style);
        TMsgCollection list;
        auto* e = new TIndexEntry(0, c.marks, c.subject, c.from, "", "1", c.lines);
        e->flags = c.flags;
        list.insert(e);
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(messageLine(list, 0, c.width), c.expected);
        EXPECT_EQ(messageLine(list, 1, c.width), "");
    }
}

TEST_F(OrderTest, OnWiderListsSubjectAndAuthorShareTheExtraColumns) {
    // The width a list asks for is its width plus one: 78 for the 77 columns of an 80-column
    // screen, where the line keeps its layout; 118 and 158 at 120 and 160 columns, 238 at 240.
    // The subject and author columns are 45 and 22 wide at 80, 72 and 35 at 120, 99 and 48 at
    // 160; at 240 the author stops at the 60 columns of the longest name.
    struct Case {
        int16_t style;
        std::string marks, subject, from;
        int width, extra;
        std::string expected;
    };
    const std::string s110(110, 's');
    std::string e60; // 60 characters of two bytes each
    for (int i = 0; i < 60; ++i)
        e60 += "\xC3\xA9";
    const std::string francois = "Fran\xC3\xA7ois Lef\xC3\xA8vre "; // 17 columns, 19 bytes
    const std::string longName(60, 'n');
    const Case cases[] = {
        {0, "", s110, "Ann Lee <ann@h>", 78, 0,
         "    12 " + std::string(45, 's') + " Ann Lee " + std::string(14, ' ')},
        {0, "", s110, "Ann Lee <ann@h>", 118, 40,
         "    12 " + std::string(72, 's') + " Ann Lee " + std::string(27, ' ')},
        {0, "", s110, "Ann Lee <ann@h>", 158, 80,
         "    12 " + std::string(99, 's') + " Ann Lee " + std::string(40, ' ')},
        // UTF-8: at 80 columns the subject is cut to 45 bytes (22 characters); a wider column
        // takes characters, and both columns are padded to display columns.
        {0, "", e60, francois + "<f@h>", 78, 0,
         "    12 " + e60.substr(0, 44) + std::string(23, ' ') + " " + francois +
             std::string(5, ' ')},
        {0, "", e60, francois + "<f@h>", 118, 40,
         "    12 " + e60 + std::string(12, ' ') + " " + francois + std::string(18, ' ')},
        {0, "", e60, francois + "<f@h>", 158, 80,
         "    12 " + e60 + std::string(39, ' ') + " " + francois + std::string(31, ' ')},
        // Thread marks and the subject after "Re: " fill the wider column together.
        {3, ">>>", "Re: " + s110, "a", 118, 40,
         "    12 >>>" + std::string(69, 's') + " a" + std::string(34, ' ')},
        // A name longer than its column is not cut, the line is; at 240 it fits whole.
        {0, "", s110, longName + "@h", 118, 40,
         "    12 " + std::string(72, 's') + " " + std::string(38, 'n')},
        {0, "", s110, longName + "@h", 238, 160,
         "    12 " + s110 + std::string(57, ' ') + " " + longName},
    };
    for (const auto& c : cases) {
        use(sortBySubject, c.style);
        TMsgCollection list;
        list.insert(new TIndexEntry(0, c.marks, c.subject, c.from, "", "1", "12"));
        SCOPED_TRACE(std::to_string(c.width) + " " + c.expected);
        EXPECT_EQ(messageLine(list, 0, c.width, c.extra), c.expected);
    }
}

TEST(DisplayNameTest, TakesTheNamePartOfEachForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"ann@host (Ann Lee)", "Ann Lee"},
        {"ann@host ( Ann Lee )", "Ann Lee "},            // one blank after '(' is skipped
        {"ann@host (Ann (the) Lee) x", "Ann (the) Lee"}, // up to the last ')'
        {"ann@host (Ann Lee", "Ann Lee"},
        {"Ann Lee <ann@host>", "Ann Lee "},
        {"Ann <a> Lee <ann@host>", "Ann <a> Lee "},
        {"Ann Lee <ann@host", "Ann Lee <ann"}, // no '>': up to the '@'
        {"ann@host", "ann"},
        {"ann", "ann"},
        {"", ""},
    };
    for (const auto& [from, name] : cases)
        EXPECT_EQ(displayName(from), name) << from;
}

TEST(DatePartsTest, SplitsDayMonthAndYear) {
    struct Case {
        const char* date;
        const char* day;
        const char* month;
        const char* year;
    };
    const Case cases[] = {
        {"Tue, 05 Jul 1994 10:00:00", "05", "Jul", "94"},
        {"5 Jul 94 09:00", "5", "Jul", "94"},
        {"5  Jul   94", "5", "Jul", "94"},
        {"1 Jan 12345", "1", "Jan", "12345"},
        {"Tuesday, 05 Jul ", "", "", ""},
        {"05 Jul", "", "", ""},
        {"Tue,", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        DateParts p = dateParts(c.date);
        EXPECT_EQ(p.day, c.day) << c.date;
        EXPECT_EQ(p.month, c.month) << c.date;
        EXPECT_EQ(p.year, c.year) << c.date;
    }
}

TEST(DatePartsTest, MonthIndexTakesTheFirstThreeLetters) {
    const std::pair<const char*, int> cases[] = {
        {"jan", 0},       {"Feb", 1}, {"MAR", 2},  {"Sept", 8},
        {"december", 11}, {"Ju", 12}, {"xyz", 12}, {"", 12},
    };
    for (const auto& [text, index] : cases)
        EXPECT_EQ(monthIndex(text), index) << text;
}

TEST(FindNoCaseTest, FindsTheFirstOccurrenceIgnoringCase) {
    const auto none = std::string_view::npos;
    struct Case {
        const char* text;
        const char* key;
        size_t pos;
    };
    const Case cases[] = {
        {"Hello World", "world", 6},
        {"Hello World", "WORLD", 6},
        {"aaab", "AAB", 1},
        {"abc", "", none},
        {"", "a", none},
        {"ab", "abc", none},
        {"x\xE9y", "\xC9", none},
        {"x\xE9y", "\xE9Y", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findNoCase(c.text, c.key), c.pos) << c.text << " / " << c.key;
}

} // namespace
