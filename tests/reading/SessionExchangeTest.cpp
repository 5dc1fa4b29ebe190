// The reply archive around a reading session, with the real zip: a session drops the reply files
// that left with an archive that has been taken away when it starts, and packs what changed
// while it ran into the archive when it ends.
#include "tests/reading/SessionFixture.h"

#include "exchange/PackedReplies.h"
#include "frame/PacketNameView.h"
#include "replies/ReplyPacket.h"
#include "sys/ChildProcess.h"
#include "ui/StaticText.h"

#include <filesystem>
#include <map>

using namespace sessiontest;

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct SessionExchangeTest : SessionTest {
    std::string work = dir + "/work";
    std::string upload = dir + "/up";
    std::string archive = upload + "/NEWS.REP";
    std::vector<std::string> boxes;

    SessionExchangeTest() {
        fs::create_directories(work);
        fs::create_directories(upload);
        std::snprintf(setup.paths.workDir, sizeof setup.paths.workDir, "%s", work.c_str());
        std::snprintf(setup.paths.uploadDir, sizeof setup.paths.uploadDir, "%s", upload.c_str());
        packetNameView = new TPacketNameView(TRect(66, 0, 80, 1));
        packetNameView->setText(dir + "/download/NEWS.ZIP");
        repliesChanged = false;
    }
    ~SessionExchangeTest() override {
        delete packetNameView;
        packetNameView = nullptr;
        repliesChanged = false;
    }

    // A session in which a reply is stored while the chooser is shown; the session then ends.
    void sessionStoring(const std::string& replies, const std::string& mail) {
        d.stages({[&, replies, mail](THeadlessDriver& drv) {
                      EXPECT_EQ(describe(drv), "chooser 0");
                      writeFile(work + "/REPLIES", replies);
                      writeFile(work + "/R1.MSG", mail);
                      repliesChanged = true;
                      drv.postKey(kbEsc);
                  },
                  [&](THeadlessDriver& drv) {
                      if (auto* box = dynamic_cast<TGroup*>(TView::TheTopView))
                          box->forEach([&](TView* v) {
                              if (auto* s = dynamic_cast<TStaticText*>(v)) boxes.push_back(s->text);
                          });
                      drv.postKey(kbEnter);
                  }});
        runReadingSession(TReadingPosition{areaIndex, msgIndex}, areas);
        d.onEmpty = nullptr;
    }

    std::map<std::string, std::string> archived() {
        std::string out = dir + "/out";
        fs::remove_all(out);
        fs::create_directories(out);
        EXPECT_EQ(runChild({"unzip", "-q", archive, "-d", out}), 0);
        std::map<std::string, std::string> members;
        for (const auto& e : fs::directory_iterator(out))
            members[e.path().filename().string()] = readAll(e.path().string());
        return members;
    }
};

TEST_F(SessionExchangeTest, StartsAfreshOnceTheArchiveIsGoneAndPacksWhatChangedAtTheEnd) {
    makePacket({{"alpha", {{"a1"}}}});
    writeFile(work + "/REPLIES", "R0\tnews\tbn\n");
    writeFile(work + "/R0.MSG", "sent long ago");
    // Packed into the archive, which has since been taken away.
    ASSERT_TRUE(writePackedRecord(work, PackedReplies{archive, replyFileStamps(work)}));
    sessionStoring("R1\tmail\tbn\n", "a new mail");
    EXPECT_FALSE(fs::exists(work + "/R0.MSG"));
    EXPECT_EQ(boxes, std::vector<std::string>{"Replies zipped into " + archive});
    EXPECT_FALSE(repliesChanged);
    EXPECT_EQ(archived(), (std::map<std::string, std::string>{{"REPLIES", "R1\tmail\tbn\n"},
                                                              {"R1.MSG", "a new mail"}}));

    // With the archive still there, the next session adds to the reply packet.
    boxes.clear();
    writeFile(work + "/R0.MSG", "a news reply");
    sessionStoring("R0\tnews\tbn\nR1\tmail\tbn\n", "a new mail and another");
    EXPECT_EQ(boxes, std::vector<std::string>{"Replies zipped into " + archive});
    EXPECT_EQ(archived(),
              (std::map<std::string, std::string>{{"REPLIES", "R0\tnews\tbn\nR1\tmail\tbn\n"},
                                                  {"R0.MSG", "a news reply"},
                                                  {"R1.MSG", "a new mail and another"}}));
}

} // namespace
