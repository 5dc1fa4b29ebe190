/*
 * Checks how a reply packet is read, in three stages. chooseReplyMembers vets the archive's list
 * of members before any is unpacked, and replyListFiles names the .MSG files that the REPLIES list
 * calls for. parseReplyEntries then splits those files into entries, where each .MSG file is a run
 * of framed entries. On a damaged packet parseReplyEntries returns false with a one-line fault
 * naming the file and entry, or the REPLIES line, and the tests compare that text whole.
 */
#include "sync/ReplyEntries.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Puts the message's size in front of it as four big-endian bytes, so "abc" becomes 00 00 00 03
// followed by abc.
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
    // The list names R1 before r0, so R1's entries come first. No file is called exactly r0.MSG,
    // but R0.MSG matches it.
    ASSERT_TRUE(parseReplyEntries("R1\tmail\tbn\nr0\tnews\tBn\n", files, entries, fault)) << fault;
    ASSERT_EQ(entries.size(), 3u); // the empty entry holds nothing to send
    EXPECT_EQ(entries[0].bytes, "To: a@x\n\none\n");
    EXPECT_EQ(entries[1].bytes, "To: b@x\n\ntwo\n");
    // Entry numbers count the empty entry that was passed over, so the second entry kept is the
    // third in R1.MSG.
    EXPECT_EQ(entries[1].number, 3u);
    EXPECT_EQ(entries[2].kind, ReplyKind::news);
    EXPECT_EQ(entries[2].file, "r0.MSG"); // found whatever the case of its name
}

TEST(ReplyEntriesTest, ADamagedPacketIsRefusedWithItsFaultNamed) {
    const std::string good = framed("To: a@x\n\nok\n");
    // In the first case the length bytes give 256 but only abc follows, and in the second only two
    // of the four length bytes are there. A kind is refused when its area and kind together are
    // unknown, and the fault quotes both. A ../ prefix is kept as written when the file is looked
    // up, and a name given twice in any letter case is refused at its second line.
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
        {"R1\tmail\tbn\nr1\tmail\tbn\n", good, "REPLIES line 2 names r1.MSG again"},
    };
    for (const Case& c : cases) {
        std::vector<ReplyEntry> entries;
        std::string fault;
        // Each case offers R1.MSG alone, so any other file the list names is missing.
        EXPECT_FALSE(parseReplyEntries(c.replies, {{"R1.MSG", c.r1}}, entries, fault)) << c.fault;
        EXPECT_EQ(fault, c.fault);
    }
}

TEST(ReplyEntriesTest, TheArchiveDirectoryIsCheckedBeforeAnythingIsUnpacked) {
    // Builds a regular member with the given unpacked size, flagged as encrypted when asked.
    auto file = [](const char* name, uint64_t size, bool encrypted = false) {
        ZipEntry e{name, ZipEntry::regular, encrypted};
        e.size = size;
        return e;
    };
    // Regular members are kept, while ../x, the directory and the symlink are passed over without
    // a fault. A size equal to maxReplyFileSize is taken and one byte more is refused. A size past
    // 32 bits is reported whole. Names equal apart from letter case, or the same name twice,
    // refuse the whole archive, and so does an encrypted member.
    struct Case {
        const char* what;
        std::vector<ZipEntry> members;
        const char* fault; // empty: taken
        size_t chosen;
    } cases[] = {
        {"plain", {file("REPLIES", 12), file("R0.MSG", 100)}, "", 2},
        {"others passed over",
         {file("REPLIES", 12), file("../x", 1), ZipEntry{"d/", ZipEntry::directory},
          ZipEntry{"l", ZipEntry::symlink}},
         "",
         1},
        {"at the bound", {file("R1.MSG", maxReplyFileSize)}, "", 1},
        {"over the bound",
         {file("REPLIES", 12), file("R1.MSG", maxReplyFileSize + 1)},
         "R1.MSG unpacks to 67108865 bytes, more than any reply file (67108864)",
         0},
        {"ZIP64 size",
         {file("R0.MSG", uint64_t{3} << 30)},
         "R0.MSG unpacks to 3221225472 bytes, more than any reply file (67108864)",
         0},
        {"case",
         {file("r0.msg", 10), file("REPLIES", 12), file("R0.MSG", 10)},
         "r0.msg and R0.MSG are named alike (letter case aside)",
         0},
        {"twice the same name",
         {file("R0.MSG", 10), file("R0.MSG", 10)},
         "R0.MSG and R0.MSG are named alike (letter case aside)",
         0},
        {"encrypted", {file("R2.MSG", 10, true)}, "R2.MSG is encrypted", 0},
    };
    for (const Case& c : cases) {
        std::vector<ZipEntry> chosen;
        std::string fault;
        // An empty expected fault means the call must succeed and leave fault empty.
        EXPECT_EQ(chooseReplyMembers(c.members, chosen, fault), !*c.fault) << c.what;
        EXPECT_EQ(fault, c.fault) << c.what;
        if (!*c.fault) {
            EXPECT_EQ(chosen.size(), c.chosen) << c.what;
        }
    }
}

TEST(ReplyEntriesTest, TheListNamesTheFilesToUnpack) {
    // Prefixes are upper-cased and given .MSG, and a CR before the newline is dropped. The blank
    // line and the line with no tab yield nothing, and the repeated R0 is listed once. A prefix
    // followed by a tab is enough even with no area, and ../ stays in the name.
    EXPECT_EQ(replyListFiles("R0\tnews\tBn\nr1\tmail\tbn\r\n\nbad line\nR0\tnews\tBn\n../x\t"),
              (std::vector<std::string>{"R0.MSG", "R1.MSG", "../X.MSG"}));
}

} // namespace
