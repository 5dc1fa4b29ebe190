// The copies of sent mail kept for sent-folder: what a send killed at any step leaves behind is
// settled by the journal, so no copy of a mail that left is lost and none of a mail that did not
// leave is stored.
#include "sync/SentCopies.h"
#include "sync/SendJournal.h"
#include "sync/SyncConfig.h"
#include "sys/WholeFile.h"
#include "tests/support/FaultInjection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh mkdtemp directory, which is removed with everything in it afterwards.
struct SentCopiesTest : ::testing::Test {
    std::string dir;
    SentCopiesTest() {
        char name[] = "/tmp/kvcopiesXXXXXX";
        dir = std::string(::mkdtemp(name)) + "/";
    }
    ~SentCopiesTest() override { fs::remove_all(dir); }
    // The mail carries a Message-ID, which the journal is matched against, and a Bcc header, which
    // a stored copy must keep.
    std::string mail(const std::string& id) {
        return "To: a@example.org\nMessage-ID: " + id + "\nBcc: b@example.org\n\nText.\n";
    }
    // Reads the waiting copies in the order waitingSentCopies gives them, so tests check order as
    // well as text.
    std::vector<std::string> waiting() {
        std::vector<std::string> out;
        for (const std::string& path : waitingSentCopies(dir)) {
            std::string bytes;
            readWholeFile(path, bytes);
            out.push_back(bytes);
        }
        return out;
    }
    // Names every entry of the copies directory, drafts and copies alike.
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(sentCopiesDirectory(dir)))
            out.push_back(e.path().filename().string());
        return out;
    }
};

TEST_F(SentCopiesTest, ACopyWaitsOnlyOnceItsMailIsInTheJournal) {
    std::string error, accepted, refused, killed;
    // writeSentDraft hands back the draft's path in its third argument, and keepSentDraft and
    // dropSentDraft take that path.
    ASSERT_TRUE(writeSentDraft(dir, mail("<1@x>"), accepted, error)) << error;
    ASSERT_TRUE(writeSentDraft(dir, mail("<2@x>"), refused, error)) << error;
    EXPECT_TRUE(waiting().empty()) << "a draft is no copy yet";
    ASSERT_TRUE(keepSentDraft(accepted, error)) << error;
    // The draft of a refused mail is removed, so it never becomes a copy.
    dropSentDraft(refused);
    EXPECT_EQ(waiting(), std::vector<std::string>{mail("<1@x>")}) << "the copy keeps its Bcc";

    // A send killed after the journal took the ID, and one killed before: the first draft is
    // kept, the second mail leaves again and brings a draft of its own.
    SendJournal journal;
    ASSERT_TRUE(journal.open(dir + "sent.journal", error)) << error;
    ASSERT_TRUE(journal.add("<3@x>", error)) << error;
    // killed is overwritten here. Both drafts are left for settleSentDrafts to find, as a send
    // killed at this step would leave them.
    ASSERT_TRUE(writeSentDraft(dir, mail("<3@x>"), killed, error)) << error;
    ASSERT_TRUE(writeSentDraft(dir, mail("<4@x>"), killed, error)) << error;
    // Two leftovers are made by hand: one with an extra suffix on its name and its text cut off,
    // and one whose mail has no Message-ID.
    std::ofstream(sentCopiesDirectory(dir) + "/000000000001.000000000.draft.Ab12Cd") << "To: cut";
    std::ofstream(sentCopiesDirectory(dir) + "/000000000002.000000000.draft") << "To: no id\n\n";
    // Keeps the draft of <3@x>, whose ID the journal holds, and removes the draft of <4@x> and
    // both hand-made files.
    ASSERT_TRUE(settleSentDrafts(dir, error)) << error;
    EXPECT_EQ(waiting(), (std::vector<std::string>{mail("<1@x>"), mail("<3@x>")}))
        << "oldest first";
    // Only the two copies remain, so settling left no draft behind.
    EXPECT_EQ(files().size(), 2u);
}

TEST_F(SentCopiesTest, ManyMailsInOneMomentKeepTheirOrder) {
    std::string error, draft;
    for (int i = 0; i < 20; ++i) {
        // The copies are written back to back, so many fall in one moment. waitingSentCopies must
        // still return them in the order written.
        ASSERT_TRUE(writeSentDraft(dir, mail("<" + std::to_string(i) + "@x>"), draft, error));
        ASSERT_TRUE(keepSentDraft(draft, error)) << error;
    }
    std::vector<std::string> copies = waiting();
    ASSERT_EQ(copies.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(copies[i], mail("<" + std::to_string(i) + "@x>"));
}

TEST_F(SentCopiesTest, ADraftThatCannotBeWrittenLeavesNothing) {
    std::string error, draft;
    {
        faultinjection::FileSizeLimit limit(10);
        // The 10-byte cap makes the draft write fail partway.
        EXPECT_FALSE(writeSentDraft(dir, mail("<long-enough@example.org>"), draft, error));
    }
    EXPECT_NE(error.find("cannot write " + sentCopiesDirectory(dir)), std::string::npos) << error;
    // The partly written draft is removed, not left in the directory.
    EXPECT_TRUE(files().empty());
}

TEST(SentFolderConfigTest, TheKeyBelongsToTheMailServer) {
    const std::string head = "[mail]\nserver = imap.example.org\n";
    struct Case {
        std::string line;
        std::string folder; // empty: refused
        std::string error;
    } cases[] = {
        {"sent-folder = Sent", "Sent", ""},
        {"sent-folder = \"Sent Items\"   # Outlook's name", "Sent Items", ""},
        {"sent-folder = INBOX.Sent", "INBOX.Sent", ""},
        {"sent-folder =", "", "line 3: sent-folder names no folder"},
        {"sent-folder = Éléments envoyés", "Éléments envoyés", ""},
        {"sent-folder = Se\tnt", "",
         "line 3: sent-folder must be UTF-8 text without control characters"},
        {"sent-folder = Gesendet\xff", "",
         "line 3: sent-folder must be UTF-8 text without control characters"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Quotes keep the blanks inside them, and a comment after the closing quote is dropped. A
        // dotted name is taken as written, and letters beyond ASCII are accepted. A tab or a byte
        // that is not valid UTF-8 is refused.
        auto config = parseSyncConfig(head + c.line + "\n", error);
        if (c.folder.empty()) {
            EXPECT_FALSE(config) << c.line;
            EXPECT_EQ(error, c.error) << c.line;
        } else {
            ASSERT_TRUE(config) << c.line << ": " << error;
            EXPECT_EQ(config->mail.sentFolder, c.folder) << c.line;
        }
    }
    std::string error;
    // The same key under [smtp] is an unknown setting, so it belongs to [mail].
    EXPECT_FALSE(parseSyncConfig("[smtp]\nserver = s\nsent-folder = Sent\n", error));
    EXPECT_EQ(error, "line 3: unknown setting 'sent-folder'");
}

TEST(SentCopiesNameTest, FolderNamesAreWrittenInModifiedUtf7) {
    // Plain ASCII passes through unchanged and & is written &-, while other characters go into
    // &...- runs. Text that is not valid UTF-8, or that holds DEL or a C1 control, gets no name.
    struct Case {
        std::string utf8;
        std::string imap; // empty: refused
    } cases[] = {
        {"Sent", "Sent"},
        {"Entwürfe", "Entw&APw-rfe"},
        {"Éléments envoyés", "&AMk-l&AOk-ments envoy&AOk-s"},
        {"A&B", "A&-B"},
        {"~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"}, // RFC 3501's example
        {"\xf0\x9f\x93\xa8", "&2D3c6A-"},                               // outside the BMP
        {"Sent\x7f", ""},
        {"\xc3(", ""},        // a sequence cut short
        {"\xc0\xaf", ""},     // overlong
        {"\xed\xa0\x80", ""}, // a surrogate
        {"\xc2\x85", ""},     // a C1 control
    };
    for (const Case& c : cases) {
        // An empty expected name means the result must hold no value.
        auto name = imapFolderName(c.utf8);
        if (c.imap.empty())
            EXPECT_FALSE(name) << c.utf8;
        else
            EXPECT_EQ(name.value_or("(refused)"), c.imap) << c.utf8;
    }
}

} // namespace
