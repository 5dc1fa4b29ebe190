#include "sync/ReplyEntries.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::string framed(const std::string& message) {
    uint32_t n = static_cast<uint32_t>(message.size());
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 8), static_cast<char>(n)} +
           message;
}

TEST(ReplyEntriesTest, ReadsEveryEntryInTheOrderOfTheListAndTheFiles) {
    std::map<std::string, std::string> files{
        {"R1.MSG", framed("To: a@x\n\none\n") + framed("") + framed("To: b@x\n\ntwo\n")},
        {"R0.MSG", framed("Newsgroups: g\n\nnews\n")},
    };
    std::vector<ReplyEntry> entries;
    std::string fault;
    ASSERT_TRUE(parseReplyEntries("R1\tmail\tbn\nr0\tnews\tBn\n", files, entries, fault)) << fault;
    ASSERT_EQ(entries.size(), 3u); // the empty entry holds nothing to send
    EXPECT_EQ(entries[0].bytes, "To: a@x\n\none\n");
    EXPECT_EQ(entries[1].bytes, "To: b@x\n\ntwo\n");
    EXPECT_EQ(entries[1].number, 3u);
    EXPECT_EQ(entries[2].kind, ReplyKind::news);
    EXPECT_EQ(entries[2].file, "r0.MSG"); // found whatever the case of its name
}

TEST(ReplyEntriesTest, ADamagedPacketIsRefusedWithItsFaultNamed) {
    const std::string good = framed("To: a@x\n\nok\n");
    struct Case {
        const char* replies;
        std::string r1;
        const char* fault;
    } cases[] = {
        {"R1\tmail\tbn\n", good + std::string("\0\0\1\0abc", 7),
         "R1.MSG entry 2: length 256 runs past the end (3 bytes left)"},
        {"R1\tmail\tbn\n", good + std::string("\0\0", 2), "R1.MSG entry 2: its length is cut off"},
        {"R1\tmail\tmn\n", good, "REPLIES line 1: unknown kind 'mail mn'"},
        {"R1\tfax\tbn\n", good, "REPLIES line 1: unknown kind 'fax bn'"},
        {"R1\tmail\n", good, "REPLIES line 1 is not 'prefix, area, kind'"},
        {"R1\tmail\tbn\nR2\tmail\tbn\n", good, "R2.MSG is missing (named by REPLIES line 2)"},
        {"../R1\tmail\tbn\n", good, "../R1.MSG is missing (named by REPLIES line 1)"},
    };
    for (const Case& c : cases) {
        std::vector<ReplyEntry> entries;
        std::string fault;
        EXPECT_FALSE(parseReplyEntries(c.replies, {{"R1.MSG", c.r1}}, entries, fault)) << c.fault;
        EXPECT_EQ(fault, c.fault);
    }
}

} // namespace
