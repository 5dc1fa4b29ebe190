// The reply archive: its name, the packer's command line, packing with the real zip (afresh each
// time, replacing the old archive only when the new one is whole), and dropping sent replies.
#include "tests/replies/RepliesFixture.h"

#include "exchange/ReplyArchive.h"
#include "frame/PacketNameView.h"
#include "replies/ReplyPacket.h"
#include "sys/ChildProcess.h"
#include "sys/DirectoryLock.h"
#include "sys/SavedDirectory.h"
#include "sys/UploadLock.h"
#include "sys/ZipDirectory.h"
#include "tests/support/FaultInjection.h"

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace repliestest;

TEST(ReplyArchiveName, TakesTheExtensionOffAndThePacketIntoTheUploadDirectory) {
    struct Case {
        const char* packet;
        const char* upload;
        const char* archive;
    } cases[] = {
        {"/dl/NEWS0001.ZIP", "/up", "/up/NEWS0001.REP"},
        {"/dl/NEWS0001.ZIP", "/up/", "/up/NEWS0001.REP"},
        {"/dl/NEWS0001.ZIP", "", "/dl/NEWS0001.REP"},
        {"/dl/news.tar.zip", "/up", "/up/news.tar.REP"},
        {"/dl/NEWS", "/up", "/up/NEWS.REP"},
        {"/dl.d/NEWS", "", "/dl.d/NEWS.REP"}, // a dot in the directory is no extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyArchivePath(c.packet, c.upload), c.archive) << c.packet << " " << c.upload;
}

struct ReplyArchiveTest : ExchangeTest {
    std::string archive = upload + "/NEWS0001.REP";

    ReplyArchiveTest() { packetNameView->setText(download + "/NEWS0001.ZIP"); }

    void reply(const std::string& name, const std::string& bytes) {
        writeFile(work + "/" + name, bytes);
    }

    // What the upload directory holds besides the lock file of the packing.
    long uploadEntries() {
        long n = 0;
        for (const auto& e : fs::directory_iterator(upload))
            n += e.path().filename() != uploadLockName;
        return n;
    }

    // The members of the archive, and each member's bytes as unzip gives them back.
    std::map<std::string, std::string> unpacked() {
        std::string out = dir + "/out";
        fs::remove_all(out);
        fs::create_directories(out);
        EXPECT_EQ(runChild({"unzip", "-q", archive, "-d", out}), 0);
        std::map<std::string, std::string> members;
        for (const auto& e : fs::directory_iterator(out))
            members[e.path().filename().string()] = readFile(e.path().string());
        return members;
    }
};

TEST_F(ReplyArchiveTest, NameNeedsACurrentPacket) {
    std::string path;
    EXPECT_TRUE(replyArchiveName(path));
    EXPECT_EQ(path, archive);
    setField(setup.paths.uploadDir, "");
    EXPECT_TRUE(replyArchiveName(path));
    EXPECT_EQ(path, download + "/NEWS0001.REP");
    packetNameView->setText("");
    EXPECT_FALSE(replyArchiveName(path));
}

TEST_F(ReplyArchiveTest, PackerListsTheReplyFilesThatExistAsTheyAreSpelled) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> args;
    } cases[] = {
        {{"REPLIES", "R1.MSG"}, {"zip", "A.REP", "REPLIES", "R1.MSG"}},
        {{"REPLIES", "R0.MSG", "R1.MSG", "R2.MSG"},
         {"zip", "A.REP", "REPLIES", "R0.MSG", "R1.MSG", "R2.MSG"}},
        {{"replies", "r2.msg", "R3.MSG"}, {"zip", "A.REP", "replies", "r2.msg"}},
        {{}, {"zip", "A.REP"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(work);
        fs::create_directories(work);
        for (const auto& f : c.files)
            reply(f, "x");
        EXPECT_EQ(packerArguments("A.REP", work), c.args) << c.files.size() << " files";
    }
}

TEST_F(ReplyArchiveTest, PacksExactlyTheReplyFilesEveryTimeEvenWithinTheSameSecond) {
    reply("REPLIES", "R0\tnews\tbn\n");
    reply("R0.MSG", "first news reply");
    // Left by an interrupted packing: removed by the next one.
    fs::create_directories(upload + "/.kelvara-zipAbC123");
    writeFile(upload + "/.kelvara-zipAbC123/NEWS0001.REP", "half");
    // Unchanged replies are not packed.
    packReplies();
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_TRUE(boxes.empty());

    repliesChanged = true;
    packReplies();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Replies zipped into " + archive);
    EXPECT_FALSE(repliesChanged);
    EXPECT_EQ(unpacked(), (std::map<std::string, std::string>{{"REPLIES", "R0\tnews\tbn\n"},
                                                              {"R0.MSG", "first news reply"}}));

    // A change right after the first packing: an update by file times could miss it.
    reply("REPLIES", "R0\tnews\tbn\nR1\tmail\tbn\n");
    reply("R0.MSG", "first news reply, edited");
    reply("R1.MSG", "a mail");
    repliesChanged = true;
    packReplies();
    EXPECT_FALSE(repliesChanged);
    EXPECT_EQ(unpacked(),
              (std::map<std::string, std::string>{{"REPLIES", "R0\tnews\tbn\nR1\tmail\tbn\n"},
                                                  {"R0.MSG", "first news reply, edited"},
                                                  {"R1.MSG", "a mail"}}));
    // Nothing of the packings is left beside the archive.
    EXPECT_EQ(uploadEntries(), 1);
}

TEST_F(ReplyArchiveTest, AFailedPackingLeavesTheOldArchiveAndTheFlag) {
    reply("REPLIES", "R1\tmail\tbn\n");
    reply("R1.MSG", "a mail");
    repliesChanged = true;
    packReplies();
    ASSERT_TRUE(fs::exists(archive));
    std::string before = readFile(archive);
    reply("R1.MSG", "a longer mail");

    std::string realZip = findInPath("zip");
    std::string leaveOut = "a=$1; shift 2; exec " + realZip + " -q \"$a\" \"$@\"\n";
    std::string bin = binDir();
    struct Case {
        const char* what;
        const char* zip; // the stand-in zip's script; null: no zip at all
        const char* box; // the start of the box shown; empty: none (the key prompt only)
    } cases[] = {
        {"zip fails", "exit 12\n", ""},
        {"zip leaves a file out", leaveOut.c_str(), "Unable to zip up replies into "},
        {"zip writes half an archive", "printf 'PK\\003\\004' > \"$2\"\n",
         "Unable to zip up replies into "},
        {"zip is missing", nullptr, "Dos error with zip\n"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        fs::remove(bin + "/zip");
        if (c.zip)
            writeScript(bin + "/zip", c.zip);
        else
            ::setenv("PATH", bin.c_str(), 1);
        repliesChanged = true;
        packReplies();
        ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
        EXPECT_TRUE(repliesChanged) << c.what;
        EXPECT_EQ(readFile(archive), before) << c.what;
        EXPECT_EQ(uploadEntries(), 1) << c.what;
        if (*c.box) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << c.what << ": " << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty()) << c.what;
        }
    }
}

// A process of its own holds the upload directory's lock, as kelvara-sync does while it reads an
// archive, until it is killed or, with 'forMs', that long.
pid_t holdUploadLock(const std::string& upload, int forMs = -1) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t holder = ::fork();
    if (holder == 0) {
        DirectoryLock lock;
        char held = lock.acquire(upload, uploadLockName) == DirectoryLockResult::held;
        (void)!::write(ready[1], &held, 1);
        if (forMs >= 0) {
            ::usleep(static_cast<useconds_t>(forMs) * 1000);
            ::_exit(0);
        }
        for (;;)
            ::pause();
    }
    char held = 0;
    EXPECT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(held, 1);
    return holder;
}

TEST_F(ReplyArchiveTest, WhileKelvaraSyncHoldsTheUploadDirectoryNothingIsPacked) {
    reply("REPLIES", "R1\tmail\tbn\n");
    reply("R1.MSG", "a mail");
    pid_t holder = holdUploadLock(upload);
    // What the box shows on the screen, with the blanks of its lines taken out.
    std::string shown;
    answer = [&](const std::string&) {
        for (int y = 0; y < 25; ++y)
            shown += d.text(23, y, 35); // the text of a box centred on 80 columns
        shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
        return uint16_t{0};
    };
    repliesChanged = true;
    packReplies();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    const std::string busy =
        "kelvara-sync is busy with the reply archive\nReplies are zipped when you leave Kelvara";
    EXPECT_EQ(boxes, (std::vector<std::string>{busy}));
    // The whole text, not cut off at the box's last line.
    std::string words = busy;
    words.erase(
        std::remove_if(words.begin(), words.end(), [](char c) { return c == ' ' || c == '\n'; }),
        words.end());
    EXPECT_NE(shown.find(words), std::string::npos) << shown;
    EXPECT_TRUE(repliesChanged);
    EXPECT_FALSE(fs::exists(archive));
    // Once it has let go, the packing goes through.
    answer = nullptr;
    boxes.clear();
    packReplies();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Replies zipped into " + archive}));
}

TEST_F(ReplyArchiveTest, RepliesPutOffByKelvaraSyncArePackedBeforeTheProgramEnds) {
    reply("REPLIES", "R1\tmail\tbn\n");
    reply("R1.MSG", "a mail");
    // Nothing put off: nothing to do at the end.
    packRepliesBeforeEnd();
    EXPECT_TRUE(boxes.empty());
    pid_t holder = holdUploadLock(upload);
    repliesChanged = true;
    packReplies();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_EQ(boxes.size(), 1u);
    // Held again as the program ends, and let go a moment later: the end waits for it.
    holder = holdUploadLock(upload, 700);
    boxes.clear();
    packRepliesBeforeEnd();
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Replies zipped into " + archive}));
    EXPECT_FALSE(repliesChanged);
    EXPECT_TRUE(fs::exists(archive));
}

TEST_F(ReplyArchiveTest, TheArchiveIsSyncedInPlaceBeforeThePackingIsRecorded) {
    reply("REPLIES", "R1\tmail\tbn\n");
    reply("R1.MSG", "a mail");
    repliesChanged = true;
    std::vector<std::string> calls;
    {
        faultinjection::SyncLog log;
        packReplies();
        calls = log.calls();
    }
    ASSERT_EQ(boxes, (std::vector<std::string>{"Replies zipped into " + archive}));
    // The record lets the reply files go once the archive is gone: a power cut after it must
    // not find the archive's rename undone.
    const std::string up = fs::canonical(upload).string();
    auto at = [&](const std::string& part) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].find(part) != std::string::npos) return i;
        return calls.size();
    };
    const size_t renamed = at(" -> " + archive);
    const size_t synced = at("fsync directory " + up);
    const size_t recorded = at("KELVARA.PKD");
    ASSERT_LT(renamed, calls.size()) << ::testing::PrintToString(calls);
    EXPECT_LT(renamed, synced) << ::testing::PrintToString(calls);
    EXPECT_LT(synced, recorded) << ::testing::PrintToString(calls);
}

TEST_F(ReplyArchiveTest, ARenameThatFailsIsReportedAndKeepsTheFlag) {
    // A directory where the archive goes: zip succeeds, the rename into place cannot.
    fs::create_directories(archive + "/inside");
    reply("REPLIES", "R1\tmail\tbn\n");
    repliesChanged = true;
    packReplies();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Unable to write to " + archive + "\n", 0), 0u) << boxes[0];
    EXPECT_TRUE(repliesChanged);
    EXPECT_TRUE(fs::is_directory(archive + "/inside"));
}

TEST_F(ReplyArchiveTest, NeedsAnUploadDirectoryAndAPacket) {
    reply("REPLIES", "R1\tmail\tbn\n");
    repliesChanged = true;
    setField(setup.paths.uploadDir, "");
    packReplies();
    setField(setup.paths.uploadDir, upload);
    packetNameView->setText(""); // and no packet state in the work directory
    packReplies();
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "No upload directory entered in setup",
                         "No previous packet found, load packet first\nUnable to zip up replies"}));
    EXPECT_TRUE(repliesChanged);
    EXPECT_FALSE(fs::exists(archive));
}

// The reply files go only when they are exactly what the last packing put into an archive that
// has since left; whatever was never packed as it is now is kept and packed at the session end.
TEST_F(ReplyArchiveTest, DropsOnlyTheRepliesThatLeftWithTheirArchive) {
    const std::string other = download + "/OTHER.ZIP";
    struct Case {
        const char* what;
        const char* packedAs;  // the packet the replies were packed under; null: never packed
        bool replyAfter;       // a reply stored after the packing
        const char* takenAway; // "archive" or "upload directory"; null: nothing
        const char* packetNow; // the current packet at the session start; null: none
        bool dropped;
        bool packAgain; // repliesChanged afterwards
    } cases[] = {
        {"never packed, no archive", nullptr, false, nullptr, "NEWS0001.ZIP", false, true},
        {"never packed, no current packet", nullptr, false, nullptr, nullptr, false, true},
        {"packed, archive still there", "NEWS0001.ZIP", false, nullptr, "NEWS0001.ZIP", false,
         false},
        {"packed, archive taken away", "NEWS0001.ZIP", false, "archive", "NEWS0001.ZIP", true,
         false},
        {"packed, a reply added, archive taken away", "NEWS0001.ZIP", true, "archive",
         "NEWS0001.ZIP", false, true},
        {"packed, upload directory out of reach", "NEWS0001.ZIP", false, "upload directory",
         "NEWS0001.ZIP", false, false},
        {"packed for another packet whose archive is still there", "OTHER.ZIP", false, nullptr,
         "NEWS0001.ZIP", false, false},
        {"packed for another packet whose archive is gone", "OTHER.ZIP", false, "archive",
         "NEWS0001.ZIP", true, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(work);
        fs::remove_all(upload);
        fs::create_directories(work);
        fs::create_directories(upload);
        reply("REPLIES", "R0\tnews\tBn\nR1\tmail\tbn\n");
        reply("R0.MSG", "a news reply");
        reply("r1.msg", "a mail");
        std::string packedArchive;
        if (c.packedAs) {
            packetNameView->setText(download + "/" + c.packedAs);
            ASSERT_TRUE(replyArchiveName(packedArchive));
            repliesChanged = true;
            packReplies();
            ASSERT_FALSE(repliesChanged) << c.what;
            ASSERT_TRUE(fs::exists(packedArchive)) << c.what;
            boxes.clear();
        }
        if (c.replyAfter) writeFile(work + "/R0.MSG", readFile(work + "/R0.MSG") + "another");
        if (c.takenAway)
            fs::remove_all(c.takenAway == std::string("archive") ? packedArchive : upload);
        packetNameView->setText(c.packetNow ? download + "/" + c.packetNow : "");
        repliesChanged = false;
        dropSentReplies();
        for (const char* f : {"REPLIES", "R0.MSG", "r1.msg"})
            EXPECT_EQ(fs::exists(work + "/" + f), !c.dropped) << c.what << ": " << f;
        EXPECT_EQ(repliesChanged, c.packAgain) << c.what;
        if (c.dropped) {
            EXPECT_FALSE(fs::exists(work + "/KELVARA.PKD")) << c.what;
        }
        EXPECT_TRUE(boxes.empty()) << c.what;
    }
}

// A record that cannot be written makes nothing droppable: not the archive of this packing, and
// not an older record, which no longer tells what the archive holds.
TEST_F(ReplyArchiveTest, ARecordThatCannotBeWrittenDropsNothingLater) {
    // zip itself must not feel the limit put on this process.
    std::string realZip = findInPath("zip");
    writeScript(binDir() + "/zip", "ulimit -f unlimited\nexec " + realZip + " \"$@\"\n");
    for (bool packedBefore : {false, true}) {
        fs::remove_all(work);
        fs::create_directories(work);
        fs::remove(archive);
        reply("REPLIES", "R1\tmail\tbn\n");
        reply("R1.MSG", "a mail");
        if (packedBefore) {
            repliesChanged = true;
            packReplies();
            ASSERT_TRUE(fs::exists(work + "/KELVARA.PKD"));
            reply("R1.MSG", "a mail, and another");
        }
        boxes.clear();
        repliesChanged = true;
        {
            faultinjection::FileSizeLimit limit(1);
            packReplies();
        }
        EXPECT_EQ(boxes, std::vector<std::string>{"Replies zipped into " + archive});
        EXPECT_FALSE(fs::exists(work + "/KELVARA.PKD")) << packedBefore;
        fs::remove(archive);
        dropSentReplies();
        EXPECT_EQ(readFile(work + "/R1.MSG"), packedBefore ? "a mail, and another" : "a mail");
        EXPECT_TRUE(fs::exists(work + "/REPLIES")) << packedBefore;
        EXPECT_TRUE(repliesChanged) << packedBefore;
    }
}

} // namespace
