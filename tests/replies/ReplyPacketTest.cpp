/*
 * Tests how stored replies become SOUP packet files in the work directory. storeNewsReply,
 * storeMailReply, openReplyFile and writeUqwkCommands are called directly, and the REPLIES list
 * and the Rn.MSG files are compared byte for byte, then read back with readSoupReplies as the
 * packet maker would. The fixture writes each body to replyAA.AAA and passes the line count
 * cleanEditedText finds, so the stored file and the count come from the same text. Other tests
 * break the work directory, cap file sizes or leave a half-written entry. They then check that
 * every file is as it was, that a box names the failing file and that repliesChanged stays false.
 */
#include "tests/replies/ReplyFixture.h"

#include "replies/ReplyPacket.h"
#include "replies/UqwkCommands.h"
#include "sys/MessageId.h"
#include "tests/support/FaultInjection.h"

#include <functional>
#include <regex>
#include <set>

using namespace replytest;

namespace {

// Builds a zeroed record, so every optional field not given is empty, and the byte-for-byte cases
// show such headers left out.
NewsReplyRecord news(const std::string& groups, const std::string& subject,
                     const std::string& followup = "", const std::string& keywords = "",
                     const std::string& summary = "", const std::string& replyTo = "") {
    NewsReplyRecord r{};
    setField(r.newsgroups, groups);
    setField(r.subject, subject);
    setField(r.followupTo, followup);
    setField(r.keywords, keywords);
    setField(r.summary, summary);
    setField(r.replyTo, replyTo);
    return r;
}

// The mail counterpart: To, Subject and, when given, Reply-To; everything else stays zeroed.
MailReplyRecord mail(const std::string& to, const std::string& subject,
                     const std::string& replyTo = "") {
    MailReplyRecord r{};
    setField(r.to, to);
    setField(r.subject, subject);
    setField(r.replyTo, replyTo);
    return r;
}

// The three lines expected right after Lines whenever the text or the signature holds a byte above
// 127.
const std::string mimeLines = "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                              "Content-Transfer-Encoding: 8bit\n";

// One "line i" per number from 'from' to 'to' inclusive: lines(1, 10) is ten lines and 71 bytes,
// nine of 7 bytes and one of 8.
std::string lines(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i)
        out += "line " + std::to_string(i) + "\n";
    return out;
}

struct ReplyPacketTest : ReplyTest {
    // Stores a text as the edited file.
    std::string text(const std::string& bytes) {
        // The store functions read the body from this file, the same temporary name the compose
        // path leaves text under.
        const std::string path = work + "/replyAA.AAA";
        put("replyAA.AAA", bytes);
        return path;
    }
    bool storeNews(const NewsReplyRecord& r, const std::string& body,
                   const std::string& refs = "") {
        // The line count comes from the cleaned text, so CR LF ends and a trailing Ctrl-Z do not
        // change it: "one\r\ntwo\r\n\x1a" counts 2.
        EditedText t = cleanEditedText(body);
        return storeNewsReply(r, text(body), t.lines, refs);
    }
    bool storeMail(const MailReplyRecord& r, const std::string& body) {
        EditedText t = cleanEditedText(body);
        return storeMailReply(r, text(body), t.lines);
    }
};

TEST_F(ReplyPacketTest, StoredMessagesGiveTheseFilesByteForByte) {
    struct Case {
        const char* name;
        std::string signature; // KELVARA.SIG; none when empty
        std::function<void(ReplyPacketTest&)> store;
        std::string replies;
        const char* file;
        std::string bytes;
    };
    // Used by the command case: two subscriptions and both lists give two SUBSCRIBE lines, then
    // GROUPS and ALLGROUPS.
    UqwkOrders orders;
    orders.subscribe = {"comp.a", "comp.b"};
    orders.listSubscribed = true;
    orders.listAvailable = true;
    const Case cases[] = {
        {"the first news reply of an empty work directory", "",
         [](ReplyPacketTest& t) {
             EXPECT_TRUE(t.storeNews(news("comp.misc", "Re: Hello"), "Hi.\n", "<1@a> <2@b>"));
         },
         "R0\tnews\tBn\n", "R0.MSG",
         entryBytes("Newsgroups: comp.misc\nSubject: Re: Hello\nReferences: <1@a> <2@b>\n"
                    "Message-ID: <id@test>\nLines: 1\n\nHi.\n")},
        {"a mail reply after it adds its own line and file", "",
         [](ReplyPacketTest& t) {
             // Two news replies share R0; the mail reply opens R1 with a second list line, and
             // only R1's tail is compared.
             EXPECT_TRUE(t.storeNews(news("comp.misc", "n"), "x\n"));
             EXPECT_TRUE(t.storeNews(news("comp.misc", "n2"), "y\n"));
             EXPECT_TRUE(t.storeMail(mail("ann@example.com", "Re: Hello"), "Dear Ann\n"));
         },
         "R0\tnews\tBn\nR1\tmail\tbn\n", "R1.MSG",
         entryBytes("To: ann@example.com\nSubject: Re: Hello\nMessage-ID: <id@test>\nLines: "
                    "1\n\nDear Ann\n")},
        {"a command message, without signature or Lines", "Sig\n",
         [&](ReplyPacketTest&) { EXPECT_TRUE(writeUqwkCommands(orders)); }, "R2\tmail\tbn\n",
         "R2.MSG",
         entryBytes("To: UQWK\nMessage-ID: <id@test>\n\nSUBSCRIBE comp.a\nSUBSCRIBE "
                    "comp.b\nGROUPS\nALLGROUPS\n")},
        {"10 lines and a 3-line signature: Lines counts the text only", "-- \nAnn\nann@x\n",
         [](ReplyPacketTest& t) { EXPECT_TRUE(t.storeNews(news("comp.misc", "s"), lines(1, 10))); },
         "R0\tnews\tBn\n", "R0.MSG",
         entryBytes("Newsgroups: comp.misc\nSubject: s\nMessage-ID: <id@test>\nLines: 10\n\n" +
                    lines(1, 10) + "-- \nAnn\nann@x\n")},
        {"a DOS signature and text lose their CRs and Ctrl-Z", "-- \r\nAnn\r\n\x1a",
         [](ReplyPacketTest& t) {
             EXPECT_TRUE(t.storeMail(mail("b@c", "s"), "one\r\ntwo\r\n\x1a"));
         },
         "R1\tmail\tbn\n", "R1.MSG",
         entryBytes(
             "To: b@c\nSubject: s\nMessage-ID: <id@test>\nLines: 2\n\none\ntwo\n-- \nAnn\n")},
        {"every optional news header, in order", "",
         [](ReplyPacketTest& t) {
             EXPECT_TRUE(t.storeNews(news("comp.a,comp.b", "s", "comp.b", "k w", "sum", "r@x"),
                                     "t\n", "<1@a>"));
         },
         "R0\tnews\tBn\n", "R0.MSG",
         entryBytes("Newsgroups: comp.a,comp.b\nSubject: s\nReferences: <1@a>\n"
                    "Followup-To: comp.b\nKeywords: k w\nSummary: sum\nReply-To: r@x\nMessage-ID: "
                    "<id@test>\nLines: 1\n\n"
                    "t\n")},
        {"a mail reply's optional lines; a last line without LF gets one", "sig",
         [](ReplyPacketTest& t) { EXPECT_TRUE(t.storeMail(mail("b@c", "s", "me@x"), "no end")); },
         "R1\tmail\tbn\n", "R1.MSG",
         entryBytes("To: b@c\nSubject: s\nReply-To: me@x\nMessage-ID: <id@test>\nLines: 1\n\nno "
                    "end\nsig\n")},
        {"a line longer than 256 bytes counts once a piece", "",
         [](ReplyPacketTest& t) {
             // 300 bytes split into pieces of at most 256 count as 256 and 44, so Lines is 2
             // although the text keeps one line.
             EXPECT_TRUE(t.storeNews(news("g", "s"), std::string(300, 'x') + "\n"));
         },
         "R0\tnews\tBn\n", "R0.MSG",
         entryBytes("Newsgroups: g\nSubject: s\nMessage-ID: <id@test>\nLines: 2\n\n" +
                    std::string(300, 'x') + "\n")},
        {"an 8-bit text is declared UTF-8 after the header lines", "",
         [](ReplyPacketTest& t) {
             EXPECT_TRUE(t.storeNews(news("comp.misc", "Re: Hello"), "Merci, Herv\xc3\xa9.\n"));
         },
         "R0\tnews\tBn\n", "R0.MSG",
         entryBytes("Newsgroups: comp.misc\nSubject: Re: Hello\nMessage-ID: <id@test>\nLines: 1\n" +
                    mimeLines + "\nMerci, Herv\xc3\xa9.\n")},
        {"an 8-bit signature alone declares it too", "-- \nRen\xc3\xa9\xe2\x80\xa6\n",
         [](ReplyPacketTest& t) { EXPECT_TRUE(t.storeMail(mail("b@c", "s"), "plain\n")); },
         "R1\tmail\tbn\n", "R1.MSG",
         entryBytes("To: b@c\nSubject: s\nMessage-ID: <id@test>\nLines: 1\n" + mimeLines +
                    "\nplain\n-- \nRen\xc3\xa9\xe2\x80\xa6\n")},
        {"8-bit header fields go as encoded words, addresses kept", "",
         [](ReplyPacketTest& t) {
             // Only the 8-bit words are encoded; the addresses in angle brackets are written as
             // given.
             EXPECT_TRUE(t.storeMail(
                 mail("Herv\xc3\xa9 Dupont <h@x.fr>", "Re: Herv\xc3\xa9", "Zo\xc3\xab <z@x.fr>"),
                 "ok\n"));
         },
         "R1\tmail\tbn\n", "R1.MSG",
         entryBytes("To: =?UTF-8?b?SGVydsOp?= Dupont <h@x.fr>\n"
                    "Subject: Re: =?UTF-8?b?SGVydsOp?=\n"
                    "Reply-To: =?UTF-8?b?Wm/Dqw==?= <z@x.fr>\nMessage-ID: <id@test>\nLines: 1\n" +
                    mimeLines + "\nok\n")},
        {"8-bit news fields: Subject, Keywords and Summary encoded", "",
         [](ReplyPacketTest& t) {
             EXPECT_TRUE(t.storeNews(
                 news("fr.misc", "Caf\xc3\xa9", "", "th\xc3\xa9", "r\xc3\xa9sum\xc3\xa9"), "ok\n"));
         },
         "R0\tnews\tBn\n", "R0.MSG",
         entryBytes("Newsgroups: fr.misc\nSubject: =?UTF-8?b?Q2Fmw6k=?=\n"
                    "Keywords: =?UTF-8?b?dGjDqQ==?=\nSummary: =?UTF-8?b?csOpc3Vtw6k=?=\n"
                    "Message-ID: <id@test>\nLines: 1\n" +
                    mimeLines + "\nok\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh work directory per case, so prefix numbering and the reply list start over.
        std::filesystem::remove_all(work);
        ::mkdir(work.c_str(), 0755);
        // The signature file is written only when the case has one, so several cases store with no
        // signature at all.
        if (!c.signature.empty()) put("KELVARA.SIG", c.signature);
        repliesChanged = false;
        c.store(*this);
        EXPECT_EQ(file("REPLIES"), c.replies);
        const std::string all = file(c.file);
        // Earlier entries may precede the case's own in the same file, so only the file's tail is
        // compared.
        ASSERT_GE(all.size(), c.bytes.size());
        EXPECT_EQ(all.substr(all.size() - c.bytes.size()), c.bytes);
        EXPECT_TRUE(repliesChanged);
        // What the packet maker reads: every entry whole, its length up to the last byte.
        std::vector<SoupMessage> read;
        EXPECT_TRUE(readSoupReplies(work, read));
        ASSERT_FALSE(read.empty());
        // An entry is its 4-byte length plus the message, so the last entry's length plus 4 must
        // equal the expected bytes: the length covers every byte up to the end.
        EXPECT_EQ(read.back().length + 4, c.bytes.size());
    }
}

TEST_F(ReplyPacketTest, TheSignatureFileIsNormalisedOnDisk) {
    put("KELVARA.SIG", "-- \r\nAnn\r\n\x1a");
    EXPECT_TRUE(storeNews(news("g", "s"), "t\n"));
    // Storing rewrites KELVARA.SIG itself without CRs and Ctrl-Z, not only the copy placed in the
    // entry.
    EXPECT_EQ(file("KELVARA.SIG"), "-- \nAnn\n");
}

TEST_F(ReplyPacketTest, ReplyListLinesAreAddedOnlyForPrefixesNotListed) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"listed already", "R1\tmail\tbn\nR0\tnews\tBn\n", "R1\tmail\tbn\nR0\tnews\tBn\n"},
        {"another file only", "R1\tmail\tbn\n", "R1\tmail\tbn\nR0\tnews\tBn\n"},
        {"a last line without LF is ended first", "R2\tmail\tbn", "R2\tmail\tbn\nR0\tnews\tBn\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("REPLIES", c.before);
        ReplyEntry entry;
        // Opening R0 with 0 adds the news line shown, and only when R0 is not already listed.
        ASSERT_TRUE(openReplyFile("R0", 0, entry));
        EXPECT_EQ(file("REPLIES"), c.after);
    }
}

TEST_F(ReplyPacketTest, AnAppendCutShortByACrashIsTakenBackBeforeTheNextEntry) {
    const std::string whole =
        entryBytes("Newsgroups: g\nSubject: a\nMessage-ID: <id@test>\nLines: 1\n\nx\n");
    // The second entry's length promises more than the file holds.
    put("REPLIES", "R0\tnews\tBn\n");
    // The first entry is whole; the second claims 200 bytes but only 18 follow, so it cannot be
    // read.
    put("R0.MSG", whole + be32(200) + "Newsgroups: g\nSubj");
    EXPECT_TRUE(storeNews(news("g", "b"), "y\n"));
    // The store cuts the file back to the end of the last whole entry before appending, so the
    // broken tail is gone and the new entry follows the first.
    EXPECT_EQ(file("R0.MSG"),
              whole +
                  entryBytes("Newsgroups: g\nSubject: b\nMessage-ID: <id@test>\nLines: 1\n\ny\n"));
}

TEST_F(ReplyPacketTest, AWriteFailingHalfWayLeavesEveryFileAsItWasAndSaysSo) {
    const std::string entry =
        entryBytes("Newsgroups: g\nSubject: a\nMessage-ID: <id@test>\nLines: 1\n\nx\n");
    std::string dosSignature;
    // Twenty lines ending in CR LF, so cleaning the signature has something to rewrite.
    for (int i = 0; i < 20; ++i)
        dosSignature += "signature line " + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // as they are before
        size_t limit;                                           // the file size limit
        const char* failed;                                     // the file the box names
    };
    // For the reply-list case REPLIES holds 11 bytes and the new R0 line adds 11 more, which
    // passes the 15-byte limit.
    const Case cases[] = {
        {"the message file: the entry gets half way",
         {{"REPLIES", "R0\tnews\tBn\n"}, {"R0.MSG", entry}},
         entry.size() + 60,
         "R0.MSG"},
        {"the reply list: its new line does not fit",
         {{"REPLIES", "R1\tmail\tbn\n"}},
         15,
         "REPLIES"},
        {"the signature's cleaning, and then the entry holding it",
         {{"REPLIES", "R0\tnews\tBn\n"}, {"R0.MSG", entry}, {"KELVARA.SIG", dosSignature}},
         entry.size() + 60,
         "R0.MSG"},
    };
    // The 40-line body is 311 bytes, nine lines of 7 and thirty-one of 8, far past the 60 bytes of
    // room left in R0.MSG.
    const std::string body = lines(1, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(work);
        ::mkdir(work.c_str(), 0755);
        for (const auto& f : c.files)
            put(f.first, f.second);
        const std::string textPath = text(body);
        repliesChanged = false;
        std::string shown;
        // The only stage is the failure box; its screen is kept to check that it names the failing
        // file.
        d.stages({[&](THeadlessDriver& drv) {
            for (int y = 0; y < drv.size().y; ++y)
                shown += drv.rowText(y) + "\n";
            drv.postKey(kbEnter);
        }});
        bool stored = true;
        {
            // The limit holds only inside this block, so the checks below read and list files
            // without it.
            faultinjection::FileSizeLimit limit(c.limit);
            stored = storeNewsReply(news("g", "b"), textPath, 40, "");
        }
        EXPECT_FALSE(stored);
        EXPECT_NE(shown.find("Unable to"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.failed), std::string::npos) << shown;
        // Every file, the signature among them, must hold its earlier bytes afterwards: nothing is
        // left half-changed.
        for (const auto& f : c.files)
            EXPECT_EQ(file(f.first), f.second) << f.first;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(work))
            names.push_back(e.path().filename().string());
        // The one extra file is replyAA.AAA, the text itself; no temporary or new message file may
        // remain.
        EXPECT_EQ(names.size(), c.files.size() + 1) << "no file was added";
        EXPECT_FALSE(repliesChanged);
        EXPECT_EQ(file("replyAA.AAA"), body) << "the text stays where it was";
    }
}

TEST_F(ReplyPacketTest, AnEditedTextThatCannotBeOpenedStoresNothing) {
    put("REPLIES", "R0\tnews\tBn\n");
    put("R0.MSG", "");
    std::string shown;
    d.stages({[&](THeadlessDriver& drv) {
        for (int y = 0; y < drv.size().y; ++y)
            shown += drv.rowText(y) + "\n";
        drv.postKey(kbEnter);
    }});
    // No file exists at work/gone, so the store fails when opening the text and R0.MSG keeps its
    // empty content.
    EXPECT_FALSE(storeNewsReply(news("g", "b"), work + "/gone", 3, ""));
    EXPECT_NE(shown.find("Unable to open"), std::string::npos) << shown;
    EXPECT_EQ(file("R0.MSG"), "");
    EXPECT_FALSE(repliesChanged);
}

TEST_F(ReplyPacketTest, ARepliesFileThatCannotBeWrittenIsReportedAndNothingStored) {
    // A directory in the way of the reply list.
    ::mkdir((work + "/REPLIES").c_str(), 0755);
    std::string shown;
    d.stages({[&](THeadlessDriver& drv) {
        for (int y = 0; y < drv.size().y; ++y)
            shown += drv.rowText(y) + "\n";
        drv.postKey(kbEnter);
    }});
    // The list cannot be created, so no message file is started either.
    EXPECT_FALSE(storeNews(news("g", "b"), "x\n"));
    EXPECT_NE(shown.find("Unable to create"), std::string::npos) << shown;
    EXPECT_FALSE(exists(work + "/R0.MSG"));
}

} // namespace

namespace {

TEST_F(ReplyPacketTest, EveryEntryGetsAMessageIdOfItsOwnWhenWritten) {
    // Puts back the real generator for this test; the fixture's destructor restores it as well,
    // while the other tests use the fixed <id@test>.
    replyMessageId = madeMessageId;
    // The same text twice, and the same orders twice: four messages, four identities.
    ASSERT_TRUE(storeMail(mail("a@x", "Same"), "Same text.\n"));
    ASSERT_TRUE(storeMail(mail("a@x", "Same"), "Same text.\n"));
    UqwkOrders orders;
    orders.listSubscribed = true;
    ASSERT_TRUE(writeUqwkCommands(orders));
    ASSERT_TRUE(writeUqwkCommands(orders));
    std::vector<SoupMessage> messages;
    ASSERT_TRUE(readSoupReplies(work, messages));
    ASSERT_EQ(messages.size(), 4u);
    // The regex checks only the shape of each ID, with the host's domain after the @; the set
    // below checks that all four differ.
    const std::regex form("<[0-9]{14}\\.[0-9]+\\.[0-9a-f]{16}@" + hostDomain() + ">");
    std::set<std::string> ids;
    for (const SoupMessage& m : messages) {
        EXPECT_TRUE(std::regex_match(m.header("Message-ID"), form)) << m.header("Message-ID");
        ids.insert(m.header("Message-ID"));
    }
    EXPECT_EQ(ids.size(), 4u);
    // Messages are read in REPLIES order, the mail file R1 before the command file, so the third
    // message is the first set of orders, and its body stays the bare GROUPS command.
    EXPECT_EQ(messages[2].body, "GROUPS\n"); // the orders stay what the packet maker reads
}

} // namespace
