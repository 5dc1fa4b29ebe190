// Message-IDs made when a message is written: their form, and that two made at the same moment
// differ.
#include "sys/MessageId.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <unistd.h>

namespace {

TEST(MessageIdTest, TimeProcessAndRandomPartsAtTheDomain) {
    const std::time_t when = 1797163200; // 2026-12-13 12:00:00 UTC
    const std::string id = newMessageId("host.example", when);
    const std::regex form("<20261213120000\\.([0-9]+)\\.[0-9a-f]{16}@host\\.example>");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(id, m, form)) << id;
    EXPECT_EQ(m[1], std::to_string(::getpid()));
    // Written again in the same second by the same process: another message.
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i)
        ids.insert(newMessageId("host.example", when));
    EXPECT_EQ(ids.size(), 1000u);
}

TEST(MessageIdTest, TheDomainHoldsOnlyWhatAnIdMayHold) {
    struct Case {
        const char* host;
        const char* domain;
    } cases[] = {
        {"box", "box"},
        {"box.example.org", "box.example.org"},
        {"my box<>@\"x", "myboxx"},
        {".a..b.", "a.b"},
        {"", "localhost"},
        {"@@", "localhost"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageIdDomain(c.host), c.domain) << c.host;
    EXPECT_FALSE(hostDomain().empty());
}

} // namespace
