// Find in a message list: the dialog, the list of matches that can be searched again and read,
// and the answers when nothing matches.
#include "tests/reading/SessionFixture.h"

#include "reading/ReadingSession.h"
#include "reading/SearchMessages.h"
#include "store/IndexReader.h"
#include "store/MsgList.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

struct SearchMessagesTest : SessionTest {
    TMsgCollection list{30, 100};

    SearchMessagesTest() {
        std::snprintf(setup.paths.workDir, sizeof setup.paths.workDir, "%s", dir.c_str());
        makePacket({{"rec.drinks", {{"green tea"}, {"black tea"}, {"coffee"}}}});
        EXPECT_EQ(readIndex(list, areas.entry(0)->idxPath, bookmark, runOffset(areas, 0)), 1);
    }
    TAreaResult find(std::vector<Stage> stages) {
        d.stages(std::move(stages));
        TAreaResult r = searchMessages(0, areas, list, areas.entry(0)->msgPath);
        EXPECT_TRUE(d.onEmpty == nullptr) << "the search ended before its script";
        d.onEmpty = nullptr;
        return r;
    }
};

// Types into the focused input line (its text selected: the typing replaces it) and starts.
Stage search(const std::string& keys) {
    return [keys](THeadlessDriver& drv) {
        EXPECT_TRUE(screenHas(drv, "Search Messages"));
        drv.postText(keys);
        drv.postKey(kbEnter);
    };
}

TEST_F(SearchMessagesTest, MatchesAreListedSearchedAgainAndRead) {
    TAreaResult r = find({
        search("about tea"),
        [](THeadlessDriver& drv) {
            EXPECT_TRUE(screenHas(drv, "Matches in: rec.drinks"));
            EXPECT_EQ(describe(drv), "list 0");
            // Both teas, in the list's order (by subject), and not the coffee.
            EXPECT_TRUE(screenHas(drv, "black tea"));
            EXPECT_TRUE(screenHas(drv, "green tea"));
            EXPECT_FALSE(screenHas(drv, "coffee"));
            drv.postText("f");
        },
        search("green"), // the keys offered again, replaced
        [](THeadlessDriver& drv) {
            EXPECT_FALSE(screenHas(drv, "black tea"));
            EXPECT_TRUE(screenHas(drv, "green tea"));
            drv.postKey(kbEnter);
        },
        [](THeadlessDriver& drv) {
            EXPECT_EQ(describe(drv), "message 0");
            EXPECT_TRUE(screenHas(drv, "About green tea."));
            drv.postKey(kbEsc); // nothing unread is left in the narrower list: it closes
        },
        [](THeadlessDriver& drv) {
            EXPECT_TRUE(screenHas(drv, "Matches in: rec.drinks"));
            drv.postKey(kbEsc);
        },
    });
    EXPECT_EQ(r.code, listLeave);
    // The area's own entries were shown, not copies: the message read is marked there.
    for (ccIndex i = 0; i < list.getCount(); ++i)
        EXPECT_EQ((list.entry(i)->flags & msgRead) != 0, list.entry(i)->subject == "green tea")
            << i;
    EXPECT_EQ(list.getCount(), 3);
}

TEST_F(SearchMessagesTest, NothingMatchedOrCancelled) {
    std::vector<std::string> seen;
    auto box = [&](THeadlessDriver& drv) {
        seen.push_back(screenHas(drv, "No matches found") ? "none" : "other");
        drv.postKey(kbEnter);
    };
    EXPECT_EQ(find({search("cocoa"), box}).code, listNotShown);
    // All three fields empty.
    EXPECT_EQ(find({[](THeadlessDriver& drv) {
                        drv.postKey(kbBack);
                        drv.postKey(kbEnter);
                    },
                    box})
                  .code,
              listNotShown);
    EXPECT_EQ(seen, (std::vector<std::string>{"none", "none"}));
    EXPECT_EQ(find({[](THeadlessDriver& drv) { drv.postKey(kbEsc); }}).code, listNotShown);
}

} // namespace
