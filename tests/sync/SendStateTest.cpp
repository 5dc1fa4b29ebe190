// What a send keeps beside the setup: the journal of accepted entries, the messages owed to the
// next packet, and the orders' effect on the .newsrc.
#include "sync/Orders.h"
#include "sync/PendingMail.h"
#include "sync/SendJournal.h"
#include "sys/WholeFile.h"
#include "tests/support/FaultInjection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh directory from mkdtemp, with a trailing slash so file names can be
// appended, and the directory is removed with all its files afterwards.
struct SendStateTest : ::testing::Test {
    std::string dir;
    SendStateTest() {
        char name[] = "/tmp/kvsendXXXXXX";
        dir = std::string(::mkdtemp(name)) + "/";
    }
    ~SendStateTest() override { fs::remove_all(dir); }
    // The result of readWholeFile is not checked, so a missing file reads as empty.
    std::string read(const std::string& name) {
        std::string bytes;
        readWholeFile(dir + name, bytes);
        return bytes;
    }
};

TEST_F(SendStateTest, TheJournalRemembersAcrossRunsAndDropsALineCutOffByACrash) {
    std::string error;
    {
        SendJournal journal;
        // Opening succeeds when the journal file does not exist yet.
        ASSERT_TRUE(journal.open(dir + "sent.journal", error)) << error; // none yet
        ASSERT_TRUE(journal.add("<a@x>", error)) << error;
        EXPECT_TRUE(journal.contains("<a@x>"));
    }
    // Appends an ID with no newline, as a write cut short would leave it.
    std::ofstream(dir + "sent.journal", std::ios::app) << "<half"; // a crash mid-write
    SendJournal journal;
    ASSERT_TRUE(journal.open(dir + "sent.journal", error)) << error;
    EXPECT_TRUE(journal.contains("<a@x>"));
    EXPECT_FALSE(journal.contains("<half"));
    ASSERT_TRUE(journal.add("<b@x>", error)) << error;
    // The cut-off tail is gone from the file itself, not just ignored: the new ID follows the last
    // whole line.
    EXPECT_EQ(read("sent.journal"), "<a@x>\n<b@x>\n");
}

TEST_F(SendStateTest, AJournalWriteThatFailsIsCutBackAndNotRemembered) {
    std::string error;
    SendJournal journal;
    ASSERT_TRUE(journal.open(dir + "sent.journal", error));
    ASSERT_TRUE(journal.add("<a@x>", error));
    {
        // Inside this block writes are capped at 10 bytes. The journal already holds 6 (<a@x> and
        // its newline), so the longer line cannot fit.
        faultinjection::FileSizeLimit limit(10);
        EXPECT_FALSE(journal.add("<longer-id@example.org>", error));
    }
    EXPECT_NE(error.find("cannot write " + dir + "sent.journal"), std::string::npos) << error;
    EXPECT_FALSE(journal.contains("<longer-id@example.org>"));
    // The partly written line is cut back off, leaving the file as it was before the failed add.
    EXPECT_EQ(read("sent.journal"), "<a@x>\n");
}

TEST_F(SendStateTest, PendingMessagesCollectUntilCleared) {
    std::string error;
    // With no pending file yet, reading gives an empty list rather than an error.
    EXPECT_TRUE(readPendingMail(dir).empty());
    ASSERT_TRUE(addPendingMail(dir, "Subject: one\n\n1\n", error)) << error;
    ASSERT_TRUE(addPendingMail(dir, "Subject: two\n\n2\n", error)) << error;
    EXPECT_EQ(readPendingMail(dir),
              (std::vector<std::string>{"Subject: one\n\n1\n", "Subject: two\n\n2\n"}));
    // Each message is framed by a four-byte big-endian length: "Subject: one\n\n1\n" is 16 bytes,
    // 0x10.
    EXPECT_EQ(read("pending.mail").substr(0, 4), std::string("\0\0\0\x10", 4));
    clearPendingMail(dir);
    EXPECT_TRUE(readPendingMail(dir).empty());
}

TEST(OrdersTest, OrdersAreReadOneALine) {
    using K = Order::Kind;
    // The header lines before the first blank line are not orders. Keywords match in any letter
    // case, blanks around them are trimmed, and the blank line in the body gives no order.
    auto orders = parseOrders("To: UQWK\n\nsubscribe comp.a\n\n  CATCHUP  comp.b \nGROUPS\n"
                              "SHELL ls -l\nGROUPS now\nSUBSCRIBE\nSUBSCRIBE two words\nHELP\n");
    std::vector<std::pair<K, std::string>> got;
    for (const Order& o : orders)
        got.emplace_back(o.kind, o.argument);
    // GROUPS with an argument, SUBSCRIBE with none and SUBSCRIBE with two words each become
    // unknown with an empty argument.
    EXPECT_EQ(got, (std::vector<std::pair<K, std::string>>{{K::subscribe, "comp.a"},
                                                           {K::catchup, "comp.b"},
                                                           {K::groups, ""},
                                                           {K::shell, "ls -l"},
                                                           {K::unknown, ""},
                                                           {K::unknown, ""},
                                                           {K::unknown, ""},
                                                           {K::help, ""}}));
    // An unknown order keeps its line as written; here it is the fifth order.
    EXPECT_EQ(orders[4].line, "GROUPS now");
    EXPECT_TRUE(isOrderEntry("To: uqwk\n\nHELP\n"));
    // The To value must be the bare word, in any letter case; a name with an address does not
    // count.
    EXPECT_FALSE(isOrderEntry("To: UQWK <uqwk@host>\n\nHELP\n"));
}

TEST(OrdersTest, SubscriptionsChangeTheNewsrc) {
    using K = Order::Kind;
    // Every case starts from "a: 1-5\nb! 1-3\n". Subscribing to an unknown group adds it with no
    // ranges, and subscribing to b turns its '!' into ':' and keeps its ranges. An order that
    // changes nothing returns false. last is how far catchup reads: 9 turns a's 1-5 into 1-9, 4
    // adds the unknown group c as "c! 1-4", and 0 leaves a alone.
    struct Case {
        K kind;
        const char* group;
        uint64_t last;
        bool changed;
        const char* newsrc;
    } cases[] = {
        {K::subscribe, "new.group", 0, true, "a: 1-5\nb! 1-3\nnew.group:\n"},
        {K::subscribe, "b", 0, true, "a: 1-5\nb: 1-3\n"},
        {K::subscribe, "a", 0, false, "a: 1-5\nb! 1-3\n"},
        {K::unsubscribe, "a", 0, true, "a! 1-5\nb! 1-3\n"},
        {K::unsubscribe, "none", 0, false, "a: 1-5\nb! 1-3\n"},
        {K::catchup, "a", 9, true, "a: 1-9\nb! 1-3\n"},
        {K::catchup, "c", 4, true, "a: 1-5\nb! 1-3\nc! 1-4\n"},
        {K::catchup, "a", 0, false, "a: 1-5\nb! 1-3\n"}, // an empty group
    };
    for (const Case& c : cases) {
        Newsrc newsrc = Newsrc::parse("a: 1-5\nb! 1-3\n");
        Order order;
        order.kind = c.kind;
        order.argument = c.group;
        EXPECT_EQ(applyOrder(order, newsrc, c.last), c.changed) << c.newsrc;
        EXPECT_EQ(newsrc.text(), c.newsrc);
    }
    Newsrc newsrc = Newsrc::parse("a: 1-5\nb! 1-3\nc:\n");
    // Lists the groups marked with ':' one to a line, c included although it has no ranges.
    EXPECT_EQ(subscribedGroupsText(newsrc), "a\nc\n");
}

} // namespace
