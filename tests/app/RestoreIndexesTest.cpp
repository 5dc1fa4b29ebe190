// Restore Indexes from the menu command: the indexing window stays on the screen while the
// packet is indexed, the store's messages appear as message boxes, and the packet state that
// Read News then loads names the rebuilt packet.
#include "app/PacketStateCommands.h"
#include "app/ReaderApp.h"
#include "frame/Commands.h"
#include "frame/PacketNameView.h"
#include "store/AreaList.h"
#include "store/SetupRecord.h"
#include "tests/app/AppFixture.h"
#include "ui/Keys.h"
#include "ui/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RestoreIndexesTest : apptest::ProgramTest {
    void write(const std::string& name, const std::string& bytes) {
        apptest::writeFile(dir + "/" + name, bytes);
    }

    std::string screen() {
        std::string all;
        for (int y = 0; y < 25; ++y)
            all += d.rowText(y) + "\n";
        return all;
    }

    // The top corners of a 45-column window centred on the 80-column screen.
    bool statusFrameShown() {
        for (int y = 1; y < 24; ++y)
            if (d.text(17, y, 1) == "\u2554" && d.text(61, y, 1) == "\u2557") return true;
        return false;
    }
};

TEST_F(RestoreIndexesTest, IndexesUnderTheStatusWindowAndReportsThroughMessageBoxes) {
    d.postKey(kbEnter); // the no-setup message
    delete new TReaderApp();
    write("AREAS", "0000001\tcomp.test\tmn\n0000002\tstrange.kind\tzn\n");
    write("0000001.MSG", "From a@b Mon Jan 1\nSubject: one\n\nbody\n");
    TReaderApp app;
    std::strcpy(setup.paths.workDir, dir.c_str());
    std::strcpy(setup.paths.downloadDir, (dir + "/dl").c_str());
    app.areaIndex = 3;
    app.msgIndex = 4;
    run(app, {[&] { d.postEvent(TEvent::command(cmRestoreIndexes)); },
              [&] {
                  // The indexer's message comes while the indexing window is up: the box
                  // covers its middle, its 45-column frame shows on either side.
                  std::string all = screen();
                  EXPECT_NE(all.find("strange.kind news group is in an"), std::string::npos) << all;
                  EXPECT_NE(all.find("unknown format"), std::string::npos) << all;
                  EXPECT_TRUE(statusFrameShown()) << all;
                  d.postKey(kbEnter);
              },
              [&] {
                  EXPECT_FALSE(statusFrameShown()) << screen();
                  EXPECT_EQ(packetNameView->getText(), dir + "/dl/REMAKE");
                  EXPECT_EQ(app.areaIndex, 0);
                  EXPECT_EQ(app.msgIndex, 0);
                  EXPECT_EQ(areaList, nullptr);
                  d.postKey(kbEsc);
              }});
    packetNameView->setText("");
    ASSERT_TRUE(fs::exists(dir + "/KELVARA.DAT"));
    ASSERT_TRUE(fs::exists(dir + "/0000001.idx"));

    // Read News' load sees the rebuilt packet.
    EXPECT_TRUE(loadPacketState(app));
    ASSERT_NE(areaList, nullptr);
    EXPECT_EQ(areaList->getCount(), 1);
    EXPECT_EQ(packetNameView->getText(), dir + "/dl/REMAKE");
    freeAreaList();
}

} // namespace
