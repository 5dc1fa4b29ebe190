// The record of the packet a fetch may add to: it holds only while the file of that name is the
// very one written, and New Packet's taking of that file ends it.
#include "sys/WaitingPacket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh directory from mkdtemp, which the destructor removes with all its
// contents. write creates or truncates a file there in binary mode.
struct WaitingPacketTest : ::testing::Test {
    std::string dir;
    WaitingPacketTest() {
        char name[] = "/tmp/kvwaitXXXXXX";
        dir = ::mkdtemp(name);
    }
    ~WaitingPacketTest() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(fs::path(dir) / name, std::ios::binary) << text;
    }
};

} // namespace

TEST_F(WaitingPacketTest, HoldsOnlyForTheFileWritten) {
    struct Case {
        const char* what;
        std::function<void(WaitingPacketTest&)> change;
        bool stillWaiting;
    } cases[] = {
        {"left alone", [](WaitingPacketTest&) {}, true},
        {"another file renamed over it",
         [](WaitingPacketTest& t) {
             // The replacement has the same name and the same bytes, so only the file's identity
             // differs from the one recorded.
             t.write("other", "PK packet");
             fs::rename(fs::path(t.dir) / "other", fs::path(t.dir) / "NEWS0001.ZIP");
         },
         false},
        {"written to", [](WaitingPacketTest& t) { t.write("NEWS0001.ZIP", "PK longer packet"); },
         false},
        {"removed", [](WaitingPacketTest& t) { fs::remove(fs::path(t.dir) / "NEWS0001.ZIP"); },
         false},
        {"taken by New Packet",
         [](WaitingPacketTest& t) {
             // forgetWaitingPacket is given the full path of the taken file.
             EXPECT_TRUE(forgetWaitingPacket(t.dir, t.dir + "/NEWS0001.ZIP"));
         },
         false},
        {"another packet taken",
         [](WaitingPacketTest& t) {
             // Taking a different file still reports success but leaves the record of NEWS0001.ZIP
             // in place.
             t.write("OLD.ZIP", "PK old");
             EXPECT_TRUE(forgetWaitingPacket(t.dir, t.dir + "/OLD.ZIP"));
         },
         true},
        {"a record naming a file elsewhere",
         [](WaitingPacketTest& t) {
             // A hand-written record whose name points outside the directory must make
             // waitingPacket report nothing.
             std::string record = "../NEWS0001.ZIP\n1 2 3 4\n";
             t.write(waitingPacketRecordName, record);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty directory holding only the packet and a fresh record of
        // it, so no case sees another case's changes.
        fs::remove_all(dir);
        fs::create_directory(dir);
        write("NEWS0001.ZIP", "PK packet");
        ASSERT_TRUE(recordWaitingPacket(dir, "NEWS0001.ZIP"));
        c.change(*this);
        // An empty string means that no packet is waiting.
        EXPECT_EQ(waitingPacket(dir), c.stillWaiting ? "NEWS0001.ZIP" : "");
    }
    // Recording fails for a name with no file behind it.
    EXPECT_FALSE(recordWaitingPacket(dir, "NOSUCH.ZIP"));
}
