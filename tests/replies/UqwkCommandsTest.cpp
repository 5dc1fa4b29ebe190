/*
 * Checks how Uqwk Commands dialog records become UQWK orders: addUqwkOrders gathers records built
 * by record, and uqwkCommandText renders them. The session tests run the dialog headlessly between
 * startUqwkOrders and finishUqwkOrders, which writes one reply message. Cancelled openings add
 * nothing, and a session without orders writes no files.
 */
#include "tests/replies/ReplyFixture.h"

#include "replies/ReplyPacket.h"
#include "replies/UqwkCommands.h"
#include "store/AreaList.h"
#include "ui/Dialog.h"
#include "ui/History.h"

using namespace replytest;

namespace {

// A dialog record: the four texts and the list choice.
std::string record(const std::string& subscribe, const std::string& unsubscribe,
                   const std::string& catchup, const std::string& shell, int choice) {
    // Lays out the four texts as 81-byte fields, each padded with NULs or cut to that size, then
    // the choice as one byte and a closing zero byte, 326 bytes in all.
    std::string r;
    for (const std::string* t : {&subscribe, &unsubscribe, &catchup, &shell}) {
        std::string f(*t);
        f.resize(81, '\0');
        r += f;
    }
    r += static_cast<char>(choice);
    r += '\0';
    return r;
}

TEST(UqwkOrders, OpeningsAddUpInOrderAndListChoicesStay) {
    struct Case {
        const char* name;
        std::vector<std::string> openings; // records confirmed with OK
        std::string text;
    };
    // Choice 1 adds GROUPS and choice 2 adds ALLGROUPS, and a later None removes neither. Output
    // follows the fixed order of kinds, not the order of openings, and duplicates stay.
    const Case cases[] = {
        {"two subscriptions and All available",
         {record("comp.a", "", "", "", 0), record("comp.b", "", "", "", 2)},
         "To: UQWK\n\nSUBSCRIBE comp.a\nSUBSCRIBE comp.b\nALLGROUPS\n"},
        {"All subscribed, then None, then All available: both lists",
         {record("", "", "", "", 1), record("", "", "", "", 0), record("", "", "", "", 2)},
         "To: UQWK\n\nGROUPS\nALLGROUPS\n"},
        {"every kind of order in the fixed order of kinds",
         {record("", "", "", "ls -l", 0), record("s.g", "u.g", "c.g", "", 0)},
         "To: UQWK\n\nSUBSCRIBE s.g\nUNSUBSCRIBE u.g\nCATCHUP c.g\nSHELL ls -l\n"},
        {"All available alone", {record("", "", "", "", 2)}, "To: UQWK\n\nALLGROUPS\n"},
        {"the same group twice is written twice",
         {record("comp.a", "", "", "", 0), record("comp.a", "", "", "", 0)},
         "To: UQWK\n\nSUBSCRIBE comp.a\nSUBSCRIBE comp.a\n"},
    };
    for (const Case& c : cases) {
        UqwkOrders orders;
        for (const std::string& r : c.openings)
            addUqwkOrders(orders, r.data());
        EXPECT_FALSE(orders.empty()) << c.name;
        EXPECT_EQ(uqwkCommandText(orders), c.text) << c.name;
    }
    // A record with no text and choice None adds no order at all.
    UqwkOrders none;
    addUqwkOrders(none, record("", "", "", "", 0).data());
    EXPECT_TRUE(none.empty());
}

struct UqwkSession : ReplyTest {
    TAreaEntry area{areaTitle(12, "comp.misc"), "", ""};

    // One opening of the dialog from the chooser: 'typed' goes into the focused first line, then
    // the keys.
    void open(const std::string& typed, std::vector<uint16_t> keys) {
        // The stage types into the focused first line, then posts the keys. The text and keys are
        // captured by copy.
        d.stages({[=](THeadlessDriver& drv) {
            drv.postText(typed);
            for (uint16_t k : keys)
                drv.postKey(k);
        }});
        openUqwkCommands(area);
    }
};

TEST_F(UqwkSession, OrdersConfirmedInTheDialogAreWrittenAsOneMessageAtTheSessionEnd) {
    // Esc cancels the second opening and Alt+A picks All available in the third. History list 3
    // must offer the area's own group.
    clearHistory();
    startUqwkOrders();
    open("comp.a", {kbEnter});
    open("comp.cancelled", {kbEsc});
    open("comp.b", {kbAltA, kbEnter});
    std::vector<std::string> offered;
    for (int i = 0; i < historyCount(3); ++i)
        offered.push_back(historyStr(3, i));
    EXPECT_NE(std::find(offered.begin(), offered.end(), "comp.misc"), offered.end())
        << "the focused area is offered in the newsgroup list";
    EXPECT_FALSE(exists(work + "/R2.MSG")) << "nothing is written before the end";
    // Only finish writes: one R2.MSG with To: UQWK and a Message-ID, its REPLIES line and the
    // repliesChanged flag, and afterwards uqwkOrders is null.
    finishUqwkOrders();
    EXPECT_EQ(file("REPLIES"), "R2\tmail\tbn\n");
    EXPECT_EQ(
        file("R2.MSG"),
        entryBytes(
            "To: UQWK\nMessage-ID: <id@test>\n\nSUBSCRIBE comp.a\nSUBSCRIBE comp.b\nALLGROUPS\n"));
    EXPECT_TRUE(repliesChanged);
    EXPECT_EQ(uqwkOrders(), nullptr);
}

TEST_F(UqwkSession, AListChoiceAloneIsAnOrder) {
    struct Case {
        const char* name;
        uint16_t choice;
        std::string text;
    };
    const Case cases[] = {
        {"All available, nothing else", kbAltA, "To: UQWK\nMessage-ID: <id@test>\n\nALLGROUPS\n"},
        {"All subscribed, nothing else", kbAltS, "To: UQWK\nMessage-ID: <id@test>\n\nGROUPS\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh work directory and a cleared flag for each case make each case write R2 again
        // and show that the flag was set by that case.
        std::filesystem::remove_all(work);
        ::mkdir(work.c_str(), 0755);
        repliesChanged = false;
        startUqwkOrders();
        open("", {c.choice, kbEnter});
        finishUqwkOrders();
        EXPECT_EQ(file("R2.MSG"), entryBytes(c.text));
        EXPECT_TRUE(repliesChanged);
    }
}

TEST_F(UqwkSession, ASessionWithoutConfirmedOrdersWritesNothing) {
    // The only opening is cancelled, so finish leaves both files absent and the flag false.
    startUqwkOrders();
    open("comp.a", {kbEsc});
    finishUqwkOrders();
    EXPECT_FALSE(exists(work + "/REPLIES"));
    EXPECT_FALSE(exists(work + "/R2.MSG"));
    EXPECT_FALSE(repliesChanged);
}

TEST_F(UqwkSession, TheDialogShowsItsLinesAndChoices) {
    std::string shown;
    // The screen is read row by row before Esc closes the dialog, so every label must appear in
    // that snapshot.
    d.stages({[&](THeadlessDriver& drv) {
        for (int y = 0; y < drv.size().y; ++y)
            shown += drv.rowText(y) + "\n";
        drv.postKey(kbEsc);
    }});
    openUqwkCommands(area);
    for (const char* text :
         {"Uqwk Commands", "UQwk Commands:", "Subscribe", "Un-subscribe", "Catch-up", "Shell",
          "List Groups", "None", "All subscribed", "All available", "Cancel", "OK"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
}

} // namespace
