/*
 * Checks the generated sample content and the tool that writes it. The first two tests walk the
 * areas from sampleArea and samplePacket, checking each message's headers and threading and the
 * mix of hard cases a reader should meet. The tool tests run MAKE_SAMPLE_PACKET as a child with
 * its standard output sent to a file. They then list and extract the resulting ZIP with unzip and
 * compare it with what sampleArea gives.
 */
#include "sys/ChildProcess.h"
#include "tests/tools/ToolsFixture.h"
#include "tools/soupgen/SampleContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace soupgen;

namespace {

// Finds the first header line starting with "name:" and returns what follows the colon and the one
// character after it. Matching is case-sensitive. A missing header gives an empty string, and so
// does a bare "name:" line, which is not longer than the name plus one.
std::string headerValue(const Message& m, std::string_view name) {
    for (const auto& h : m.header)
        if (h.size() > name.size() + 1 && h.compare(0, name.size(), name) == 0 &&
            h[name.size()] == ':')
            return h.substr(name.size() + 2);
    return {};
}

bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the sequence length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
        // gives 3 and 11110xxx gives 4. Any other lead byte, such as a stray 10xxxxxx, gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut short by the end of the string also fails.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

bool hasEightBit(std::string_view s) {
    for (char c : s)
        if (c & 0x80) return true;
    return false;
}

// Splits on '\n' and tests each line without its newline. A last line with no newline is still
// tested, and a final newline adds no empty line, because the loop stops once pos reaches the
// size.
bool hasLine(std::string_view body, auto pred) {
    size_t pos = 0;
    while (pos < body.size()) {
        size_t nl = body.find('\n', pos);
        if (nl == std::string_view::npos) nl = body.size();
        if (pred(body.substr(pos, nl - pos))) return true;
        pos = nl + 1;
    }
    return false;
}

TEST(SampleContentTest, MessagesHaveConsistentHeadersAndThreads) {
    // The set lives outside both loops, so Message-IDs must be unique across every area of both
    // rounds.
    std::set<std::string> ids;
    for (unsigned round : {0u, 1u}) {
        for (size_t a = 0; a < sampleAreaCount(); ++a) {
            Area area = sampleArea(a, round);
            SCOPED_TRACE(area.name + " round " + std::to_string(round));
            EXPECT_GE(area.messages.size(), 15u);
            // Areas whose kind starts with 'u' or 'B' hold news, and news messages must carry a
            // Lines header.
            const bool news = area.kind[0] == 'u' || area.kind[0] == 'B';
            std::map<std::string, const Message*> byId;
            for (const auto& m : area.messages) {
                std::string id = headerValue(m, "Message-ID");
                EXPECT_TRUE(ids.insert(id).second) << "duplicate " << id;
                byId[id] = &m;
                if (std::string lines = headerValue(m, "Lines"); !lines.empty()) {
                    EXPECT_EQ(lines, std::to_string(countLines(m.body))) << id;
                } else {
                    EXPECT_FALSE(news) << id << " has no Lines";
                }
                EXPECT_FALSE(headerValue(m, "Date").empty()) << id;
                EXPECT_FALSE(headerValue(m, "From").empty()) << id;
                // Areas of kind 'm' and 'b' carry envelopes, and each envelope must contain "
                // 1996".
                if (area.kind[0] == 'm' || area.kind[0] == 'b') {
                    EXPECT_NE(m.envelope.find(" 1996"), std::string::npos) << id;
                }
            }
            // A reply's References are its parent's References and then the parent's ID; the
            // owner's own mail is not in the packet, so only news and lists are checked.
            if (area.kind[0] == 'M') continue;
            for (const auto& m : area.messages) {
                std::string refs = headerValue(m, "References");
                if (refs.empty()) continue;
                // The parent is the last blank-separated ID in References; a single ID is taken
                // whole.
                size_t cut = refs.rfind(' ');
                std::string parentId = cut == std::string::npos ? refs : refs.substr(cut + 1);
                auto parent = byId.find(parentId);
                // ASSERT ends the whole test here, so a missing parent stops the checks of every
                // later area.
                ASSERT_NE(parent, byId.end()) << "no parent " << parentId;
                std::string parentRefs = headerValue(*parent->second, "References");
                // For example, a parent with References "<a>" and ID "<b>" must have replies whose
                // References are "<a> <b>".
                EXPECT_EQ(refs, parentRefs.empty() ? parentId : parentRefs + " " + parentId);
                EXPECT_EQ(headerValue(m, "Subject").rfind("Re: ", 0), 0u);
            }
        }
    }
}

// What the packet must hold so that a reader meets the cases real packets bring.
TEST(SampleContentTest, PacketCoversTheHardCases) {
    // operator[] creates all 13 keys on the first message. An empty packet leaves the map empty,
    // and the size check at the end catches it.
    std::map<std::string, bool> found;
    for (const auto& area : samplePacket()) {
        const char k = area.kind[0];
        for (const auto& m : area.messages) {
            const std::string& b = m.body;
            const std::string from = headerValue(m, "From");
            found["very long line"] |= hasLine(b, [](auto l) { return l.size() > 300; });
            // The text must contain eight-bit bytes, must not be valid UTF-8, and must be labelled
            // with a Content-Type ending exactly "ISO-8859-1".
            found["ISO-8859-1 text"] |= hasEightBit(b) && !isUtf8(b) &&
                                        headerValue(m, "Content-Type").ends_with("ISO-8859-1");
            found["UTF-8 text"] |= hasEightBit(b) && isUtf8(b);
            found["empty body"] |= b.empty();
            found["last line without newline"] |= !b.empty() && b.back() != '\n';
            found["signature"] |= hasLine(b, [](auto l) { return l == "-- "; });
            found["quote"] |= hasLine(b, [](auto l) { return l.starts_with("> "); });
            found["mbox body line starting From"] |=
                k == 'm' && hasLine(b, [](auto l) { return l.starts_with("From "); });
            found["more than ten references"] |=
                std::ranges::count(headerValue(m, "References"), '<') > 10;
            found["From name <addr>"] |= from.ends_with(">");
            found["From addr (name)"] |= from.ends_with(")");
            // A From header ending in neither '>' nor ')' counts as a bare address.
            found["From addr"] |= !from.ends_with(">") && !from.ends_with(")");
            found["Cc"] |= !headerValue(m, "Cc").empty();
        }
    }
    for (const auto& [what, present] : found)
        EXPECT_TRUE(present) << what;
    EXPECT_EQ(found.size(), 13u);
}

class SamplePacketToolTest : public ToolsTest {
  protected:
    // Runs a program with its standard output in 'out'; returns the exit status.
    int run(const std::vector<std::string>& argv, std::string& out) {
        const fs::path file = dir / "stdout.txt";
        // O_TRUNC makes each run replace the previous run's output.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        ChildRequest request;
        request.argv = argv;
        request.stdoutFd = fd;
        int status = runChild(request);
        ::close(fd);
        // The output is read only after runChild has returned and the descriptor is closed.
        out = read(file);
        return status;
    }
};

TEST_F(SamplePacketToolTest, WritesAZipOfAreasAndOneFilePerArea) {
    const fs::path zip = dir / "out" / "SAMPLE.ZIP";
    std::string out;
    ASSERT_EQ(run({MAKE_SAMPLE_PACKET, zip.string()}, out), 0);

    // -Z1 lists the member names one per line, in archive order.
    ASSERT_EQ(run({"unzip", "-Z1", zip.string()}, out), 0);
    std::string expected = "AREAS\n";
    for (size_t i = 0; i < sampleAreaCount(); ++i)
        expected += "000000" + std::to_string(i) + ".MSG\n";
    EXPECT_EQ(out, expected);

    // -p writes the AREAS member to standard output, and run captures it.
    ASSERT_EQ(run({"unzip", "-p", zip.string(), "AREAS"}, out), 0);
    std::string areas;
    for (size_t i = 0; i < sampleAreaCount(); ++i) {
        Area a = sampleArea(i);
        areas += "000000" + std::to_string(i) + "\t" + a.name + "\t" + a.kind + "\n";
    }
    EXPECT_EQ(out, areas);

    // The same archive every time, and nothing else left beside it.
    const fs::path again = dir / "out" / "AGAIN.ZIP";
    ASSERT_EQ(run({MAKE_SAMPLE_PACKET, again.string()}, out), 0);
    EXPECT_EQ(read(zip), read(again));
    // Only SAMPLE.ZIP and AGAIN.ZIP may remain, so the tool must leave no working files in the
    // output directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 2);
}

TEST_F(SamplePacketToolTest, FailsWithAMessageAndStatus) {
    std::string out;
    // A missing output argument gives status 2.
    EXPECT_EQ(run({MAKE_SAMPLE_PACKET}, out), 2);
    fs::create_directories(dir / "taken");
    // The output names a directory: the archive cannot be moved there.
    EXPECT_EQ(run({MAKE_SAMPLE_PACKET, (dir / "taken").string()}, out), 1);
    // The failed run must leave nothing inside the directory it could not replace.
    EXPECT_TRUE(fs::is_empty(dir / "taken"));
}

} // namespace
