// A fetch adding to the packet that waits unread: the same area goes on with the new messages
// after the waiting ones, other areas stay apart, and a waiting packet that is not whole is left
// as it is while the new messages get a packet of their own.
#include "sync/PacketBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One area as contents reads it back: its name, the kind letter after the second tab of its AREAS
// line, and its messages without their framing.
struct Area {
    std::string name;
    char kind;
    std::vector<std::string> messages;
    bool operator==(const Area&) const = default;
};

// Runs the command through popen and returns its standard output; the result is empty when popen
// fails, and the exit status is not looked at.
std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The whole file as bytes, so that a waiting packet can be compared before and after.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The areas of a packet, its messages unframed.
std::vector<Area> contents(const fs::path& zip) {
    std::vector<Area> areas;
    std::istringstream lines(shell("unzip -p '" + zip.string() + "' AREAS"));
    std::string line;
    while (std::getline(lines, line)) {
        // An AREAS line looks like "0000001\tg\tun": the part before the first tab names the
        // message file 0000001.MSG, the name lies between the tabs, and the kind is the next byte.
        size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        Area a{line.substr(t1 + 1, t2 - t1 - 1), line[t2 + 1], {}};
        std::string data = shell("unzip -p '" + zip.string() + "' " + line.substr(0, t1) + ".MSG");
        for (size_t p = 0; p < data.size();) {
            size_t length;
            // 'u' messages are framed by a "#! rnews N\n" line; "#! rnews " is 9 bytes, so the
            // count runs from p+9 to the newline.
            if (a.kind == 'u') {
                size_t nl = data.find('\n', p);
                length = std::stoul(data.substr(p + 9, nl - p - 9));
                p = nl + 1;
            } else {
                // Other kinds carry a 4-byte big-endian length, so "\0\0\0\x09" gives 9.
                length = size_t(uint8_t(data[p])) << 24 | size_t(uint8_t(data[p + 1])) << 16 |
                         size_t(uint8_t(data[p + 2])) << 8 | uint8_t(data[p + 3]);
                p += 4;
            }
            a.messages.push_back(data.substr(p, length));
            p += length;
        }
        areas.push_back(a);
    }
    return areas;
}

class PacketMergeTest : public ::testing::Test {
  protected:
    // Each test gets its own fresh directory under /tmp, which TearDown removes.
    void SetUp() override {
        char templ[] = "/tmp/kelvara-merge-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Builds a packet of 'areas', added to 'waiting' when given; the name it took, or empty.
    std::string build(const std::vector<Area>& areas, const std::string& waiting = "",
                      bool* added = nullptr) {
        // Opens a packet in dir, adds the areas and messages, then tries to take the waiting
        // packet in. finish gets the waiting name only when that worked, and otherwise picks a new
        // name.
        PacketBuilder packet;
        std::string error, name;
        EXPECT_TRUE(packet.open(dir, error)) << error;
        for (const Area& a : areas) {
            size_t area = packet.addArea(a.name, a.kind);
            for (const std::string& m : a.messages)
                EXPECT_TRUE(packet.addMessage(area, m, error)) << error;
        }
        // An empty 'waiting' skips addWaiting, so nothing is merged.
        bool merged = !waiting.empty() && packet.addWaiting((fs::path(dir) / waiting), error);
        if (added) *added = merged;
        if (!packet.finish(name, error, merged ? waiting : "")) return "";
        return fs::path(name).filename();
    }
    // Sorted, so that the comparison does not depend on directory order.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir;
};

} // namespace

// Areas are matched by name and kind: the same name with another kind becomes "X~1", and a name
// with a tab is stored as "odd?name" while the second fetch still joins it.
TEST_F(PacketMergeTest, AddsToTheWaitingPacketAreaByArea) {
    const std::string big(70000, 'x'); // beyond what one read of a stream buffer takes
    struct Case {
        const char* what;
        std::vector<Area> waiting, fetched, want;
    } cases[] = {
        {"the same group",
         {{"comp.x", 'u', {"a1", "a2"}}},
         {{"comp.x", 'u', {"b1"}}},
         {{"comp.x", 'u', {"a1", "a2", "b1"}}}},
        {"distinct areas",
         {{"Email", 'b', {"m1"}}},
         {{"comp.x", 'u', {"n1"}}},
         {{"Email", 'b', {"m1"}}, {"comp.x", 'u', {"n1"}}}},
        {"areas in another order",
         {{"A", 'u', {"1"}}, {"B", 'b', {"2", big}}},
         {{"B", 'b', {"3"}}, {"C", 'u', {"4"}}, {"A", 'u', {big, "5"}}},
         {{"A", 'u', {"1", big, "5"}}, {"B", 'b', {"2", big, "3"}}, {"C", 'u', {"4"}}}},
        {"one name, two kinds",
         {{"X", 'u', {"1"}}},
         {{"X", 'b', {"2"}}},
         {{"X", 'u', {"1"}}, {"X~1", 'b', {"2"}}}},
        {"a name shown with '?'",
         {{"odd\tname", 'b', {"1"}}},
         {{"odd\tname", 'b', {"2"}}},
         {{"odd?name", 'b', {"1", "2"}}}},
    };
    // Each case starts from an empty directory; the first build makes NEWS0001.ZIP, and the merge
    // must keep that name and leave no other file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        ASSERT_EQ(build(c.waiting), "NEWS0001.ZIP");
        bool added = false;
        EXPECT_EQ(build(c.fetched, "NEWS0001.ZIP", &added), "NEWS0001.ZIP");
        EXPECT_TRUE(added);
        EXPECT_EQ(contents(fs::path(dir) / "NEWS0001.ZIP"), c.want);
        EXPECT_EQ(files(), std::vector<std::string>{"NEWS0001.ZIP"});
    }
}

// Each waiting packet here is flawed in one way. build must then leave it unchanged byte for byte,
// report nothing added, and write the new messages to NEWS0002.ZIP.
TEST_F(PacketMergeTest, AWaitingPacketNotWholeIsLeftAsItIs) {
    // Each made by hand: AREAS line, then the message file's bytes (none: no such member).
    struct Case {
        const char* what;
        std::string areas, message;
    } cases[] = {
        {"a cut news message", "0000001\tg\tun\n", "#! rnews 10\nabc"},
        {"a cut mail", "0000001\tEmail\tbn\n", std::string("\0\0\0\x09short", 9)},
        {"a line without its end", "0000001\tg\tun\n", "#! rnews 1\nx#! rnews 2"},
        {"an area of another format", "0000001\tg\tmn\n", "From x\n"},
        {"a file name of another form", "../0000001\tg\tun\n", ""},
        {"no message file", "0000001\tg\tun\n", ""},
        {"an empty AREAS", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(fs::path(dir) / "make");
        std::ofstream(fs::path(dir) / "make/AREAS", std::ios::binary) << c.areas;
        std::string members = "AREAS";
        // With no message bytes, the .MSG member is left out of the zip.
        if (!c.message.empty()) {
            std::ofstream(fs::path(dir) / "make/0000001.MSG", std::ios::binary) << c.message;
            members += " 0000001.MSG";
        }
        // The zip tool packs the hand-made files; the make directory is then removed so that
        // files() sees only packets.
        shell("cd '" + dir + "/make' && zip -q ../NEWS0001.ZIP " + members);
        fs::remove_all(fs::path(dir) / "make");
        const std::string before = fileText(fs::path(dir) / "NEWS0001.ZIP");
        // Stops the case if the zip tool made nothing, which would leave an empty file to compare.
        ASSERT_FALSE(before.empty());
        // Starts true, so the test sees build set it to false.
        bool added = true;
        EXPECT_EQ(build({{"g", 'u', {"new"}}}, "NEWS0001.ZIP", &added), "NEWS0002.ZIP");
        EXPECT_FALSE(added);
        EXPECT_EQ(fileText(fs::path(dir) / "NEWS0001.ZIP"), before);
        EXPECT_EQ(contents(fs::path(dir) / "NEWS0002.ZIP"),
                  (std::vector<Area>{{"g", 'u', {"new"}}}));
        EXPECT_EQ(files(), (std::vector<std::string>{"NEWS0001.ZIP", "NEWS0002.ZIP"}));
    }
}
