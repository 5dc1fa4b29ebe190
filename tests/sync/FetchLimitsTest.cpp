// What fetch writes and shows whatever a server names: area names that New Packet takes, server
// text that cannot act on the terminal, and the max-message-size key.
#include "sync/PacketBuilder.h"
#include "sync/ServerText.h"
#include "sync/SyncConfig.h"

#include <gtest/gtest.h>

#include <set>

namespace {
// The room an AREAS line of 255 bytes leaves for the name beside "0000001\t" and "\tun\n".
constexpr size_t nameRoom = 243;
} // namespace

// A name over 243 bytes is expected to be cut to 241 and given "~1", "~2" in order; a repeated
// name gets "~1"; tab, newline and ESC become '?'. For example, room plus "x" is 244 bytes, so 241
// 'r' plus "~1" makes 243.
TEST(FetchLimitsTest, AreaNamesFitTheAreasLineAndStayUnique) {
    const std::string room(nameRoom, 'r');
    // 150 two-byte characters make 300 bytes; the expected cut keeps 240 bytes, an even count, and
    // with "~1" the name is 242.
    const std::string umlauts = [] {
        std::string s;
        for (int i = 0; i < 150; ++i)
            s += "\xc3\xa4";
        return s;
    }();
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> want;
    } cases[] = {
        {{"comp.lang.c", "Email"}, {"comp.lang.c", "Email"}},
        {{room}, {room}},
        {{room + "x"}, {std::string(nameRoom - 2, 'r') + "~1"}},
        {{room + "x", room + "y"},
         {std::string(nameRoom - 2, 'r') + "~1", std::string(nameRoom - 2, 'r') + "~2"}},
        {{"a", "a"}, {"a", "a~1"}},
        {{"a\tb\nc\x1b"}, {"a?b?c?"}},
        // A cut never splits a character: 121 two-byte characters fit beside "~1".
        {{umlauts}, {umlauts.substr(0, 240) + "~1"}},
    };
    // Beyond the exact result, each result must hold no name twice and no name longer than
    // nameRoom.
    for (const Case& c : cases) {
        std::vector<std::string> got = packetAreaNames(c.names);
        EXPECT_EQ(got, c.want);
        std::set<std::string> distinct(got.begin(), got.end());
        EXPECT_EQ(distinct.size(), got.size());
        for (const std::string& name : got)
            EXPECT_LE(name.size(), nameRoom);
    }
}

// ESC, BEL, CR, LF, tab and the C1 control U+009B, both as its two UTF-8 bytes and as a lone 0x9b,
// each become one '?'; well-formed UTF-8 letters pass unchanged.
TEST(FetchLimitsTest, ServerTextShowsControlBytesAsQuestionMarks) {
    const std::pair<std::string, std::string> cases[] = {
        {"502 \x1b]0;PWNED\x07\x1b[2J", "502 ?]0;PWNED??[2J"},
        {"two\nlines\tand tab\r", "two?lines?and tab?"},
        {"gr\xc3\xbc\xc3\x9f"
         "e",
         "gr\xc3\xbc\xc3\x9f"
         "e"},
        {"C1 \xc2\x9b"
         "31m and lone \x9b",
         "C1 ?31m and lone ?"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(serverText(text), shown) << text;
}

// A byte count or a K or M suffix is read, 64K giving 65536; the refused values show that 1023,
// 1025M, a G suffix, a sign, "MB", a bare "M" and an empty value are not taken.
TEST(FetchLimitsTest, MaxMessageSizeIsReadInBytesKOrM) {
    const std::pair<std::string, uint64_t> good[] = {
        {"1024", 1024},
        {"64K", 65536},
        {"1M", 1048576},
        {"1024M", 1073741824},
    };
    for (const auto& [value, bytes] : good) {
        std::string error;
        auto c = parseSyncConfig("[news]\nserver = n\nmax-message-size = " + value + "\n", error);
        ASSERT_TRUE(c) << value << ": " << error;
        EXPECT_EQ(c->news.maxMessageSize, bytes) << value;
    }
    for (const char* value : {"", "1023", "1025M", "2G", "-1", "1MB", "M"}) {
        std::string error;
        EXPECT_FALSE(
            parseSyncConfig(std::string("[mail]\nmax-message-size = ") + value + "\n", error))
            << value;
    }
    // Without the key, the mail limit is 100 MiB, which is 104857600 bytes.
    std::string error;
    auto c = parseSyncConfig("[mail]\nserver = m\n", error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mail.maxMessageSize, 100u * 1024 * 1024);
}
