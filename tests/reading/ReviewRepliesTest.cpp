/*
 * Tests that the reply packet can be reviewed as a reading session. The first test stores two news
 * replies and one mail reply, writes the uqwk command file, then drives the screens with staged
 * key presses and checks the area chooser, the message list and the packing prompt shown when the
 * session ends. The second test checks that with no reply list the user is told there is nothing
 * to read, not that reading failed.
 */
#include "tests/replies/ReplyFixture.h"

#include "reading/ReviewReplies.h"
#include "replies/ReplyPacket.h"
#include "replies/UqwkCommands.h"
#include "tests/reading/SessionFixture.h"

using namespace replytest;

namespace {

// The two indexes make the reading position handed to reviewReplies in both tests.
struct Review : ReplyTest {
    int16_t areaIndex = 5;
    int16_t msgIndex = 7;
};

TEST_F(Review, TheReplyPacketIsReadAsASessionWithEveryReplyUnread) {
    NewsReplyRecord n{};
    setField(n.newsgroups, "comp.misc");
    setField(n.subject, "First article");
    put("text", "one\n");
    ASSERT_TRUE(storeNewsReply(n, work + "/text", 1, ""));
    // The second news reply reuses the first record and text file; only its subject changes.
    setField(n.subject, "Second article");
    ASSERT_TRUE(storeNewsReply(n, work + "/text", 1, ""));
    MailReplyRecord m{};
    setField(m.to, "ann@example.com");
    setField(m.subject, "A letter");
    ASSERT_TRUE(storeMailReply(m, work + "/text", 1));
    UqwkOrders orders;
    orders.listAvailable = true;
    ASSERT_TRUE(writeUqwkCommands(orders));
    // Marks of an earlier review do not carry over.
    put("replymsg.bkm", std::string(35, 'x') + "\x01\x01\x01\x01");

    // The stages run in order: Enter on the chooser opens the first area, Esc leaves the list, Esc
    // leaves the chooser, and the last stage answers the packing screen shown at the session's
    // end.
    std::string chooser, list, packing;
    d.stages({[&](THeadlessDriver& drv) {
                  chooser = sessiontest::describe(drv);
                  for (int y = 0; y < drv.size().y; ++y)
                      chooser += "\n" + drv.rowText(y);
                  drv.postKey(kbEnter);
              },
              [&](THeadlessDriver& drv) {
                  for (int y = 0; y < drv.size().y; ++y)
                      list += drv.rowText(y) + "\n";
                  drv.postKey(kbEsc);
              },
              [&](THeadlessDriver& drv) { drv.postKey(kbEsc); },
              // Never packed: the session end packs them.
              [&](THeadlessDriver& drv) {
                  for (int y = 0; y < drv.size().y; ++y)
                      packing += drv.rowText(y) + "\n";
                  drv.postKey(kbEnter);
              }});
    repliesChanged = false;
    reviewReplies(app, TReadingPosition{areaIndex, msgIndex});
    EXPECT_EQ(readMode, 2);
    // rfind with position 0 only matches at the start, so the chooser's description must begin
    // with "chooser 0".
    EXPECT_EQ(chooser.rfind("chooser 0", 0), 0u) << chooser;
    // The counts are two news replies and one mail reply, as stored above.
    for (const char* area : {"    2 news", "    1 mail"})
        EXPECT_NE(chooser.find(area), std::string::npos) << area << chooser;
    EXPECT_NE(list.find("Newsgroup: news"), std::string::npos) << list;
    EXPECT_NE(list.find("First article"), std::string::npos) << list;
    EXPECT_NE(list.find("Second article"), std::string::npos) << list;
    // Any '*' in the listed rows would mean a reply shown as read.
    EXPECT_EQ(list.find('*'), std::string::npos) << "no reply is marked read\n" << list;
    EXPECT_NE(packing.find("No upload directory entered in"), std::string::npos) << packing;
}

TEST_F(Review, WithoutAReplyListThereIsNothingToRead) {
    std::string shown;
    d.stages({[&](THeadlessDriver& drv) {
        for (int y = 0; y < drv.size().y; ++y)
            shown += drv.rowText(y) + "\n";
        drv.postKey(kbEnter);
    }});
    reviewReplies(app, TReadingPosition{areaIndex, msgIndex});
    EXPECT_NE(shown.find("No reply mail to read"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Unable to read"), std::string::npos) << shown;
}

} // namespace
