// New Packet with the real unzip: what a hostile packet may not touch, the previous packet's
// files, the unpacker's results and the questions around them, and the current directory, which
// is the same afterwards on every path.
#include "tests/exchange/ZipMaker.h"
#include "tests/replies/RepliesFixture.h"

#include "exchange/NewPacket.h"
#include "exchange/PacketContents.h"
#include "store/AreaList.h"
#include "store/PacketState.h"
#include "store/StoreReporter.h"
#include "sys/ChildProcess.h"
#include "sys/SavedDirectory.h"
#include "ui/MsgBox.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

using namespace repliestest;

// Returns the process's current directory, or an empty string when getcwd fails or the path does
// not fit in 4096 bytes.
std::string currentDirectory() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

// One area, number 0000001, in the tab-separated form of an area list.
const std::string kAreas = "0000001\tcomp.test\tun\n";

// Where the kill lists were loaded from: relative settings are read from the current directory.
std::string killListsLoadedIn;
// Passed to newPacket as its kill-list loader; it records the directory it ran in, so a test can
// check that the loader ran where the program stands.
void loadKillListsHere() {
    killListsLoadedIn = currentDirectory();
}
// One article in rnews batch form, used as an area's message file.
const std::string kNews = "#! rnews 41\nFrom: a@b\nSubject: hello\n\nA message.\n";

// The store's messages shown as the program shows them, so that they are among the boxes.
struct BoxReporter : StoreReporter {
    // Installed for the fixture's whole lifetime, so store messages go through messageBox and are
    // collected with every other box.
    BoxReporter() { setStoreReporter(this); }
    ~BoxReporter() override { setStoreReporter(nullptr); }
    bool report(ReportKind, const std::string& text) override {
        messageBox(text, mfError | mfOKButton);
        return false;
    }
};

// areaIndex starts at 3 and msgIndex at 4, so a reset to 0 by newPacket is visible.
struct NewPacketTest : ExchangeTest {
    BoxReporter reporter;
    int16_t areaIndex = 3;
    int16_t msgIndex = 4;
    // Taken at construction; run checks that newPacket leaves the process in this directory.
    std::string here = currentDirectory();

    ~NewPacketTest() override { freeAreaList(); }

    // Writes the archive into the download directory and returns its full path.
    std::string packet(const std::string& name, const std::vector<ZipMember>& members) {
        std::string path = download + "/" + name;
        writeFile(path, makeZip(members));
        return path;
    }
    int run(const std::string& name) {
        // An empty name gives the file dialog no choice; the case marked as the dialog cancelled
        // relies on this.
        choices = name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name};
        // The result is 0 when the packet was taken; other cases expect 1, 2, 3 or -1.
        int result = newPacket(app, areaIndex, msgIndex, loadKillListsHere);
        EXPECT_EQ(currentDirectory(), here) << "the current directory moved";
        return result;
    }
    std::vector<std::string> workFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work))
            names.push_back(e.path().filename().string());
        // Sorted, so comparisons do not depend on the order of the directory.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(NewPacketTest, UnpacksIndexesAndRecordsThePacket) {
    packet("NEWS0001.ZIP", {{"AREAS", kAreas}, {"0000001.MSG", kNews}});
    answer = [](const std::string&) { return cmNo; }; // keep the packet file
    killListsLoadedIn.clear();
    EXPECT_EQ(run("NEWS0001.ZIP"), 0);
    // The loader ran in the starting directory, not in the work directory.
    EXPECT_EQ(killListsLoadedIn, here);
    EXPECT_EQ(boxes, std::vector<std::string>{"Mail successfully unpacked. Delete packet file?"});
    EXPECT_EQ(dialogDirectory, download + "/");
    // Besides the unpacked files, the work directory gains the index, KELVARA.DAT and a bookmark
    // file named after the packet.
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"0000001.MSG", "0000001.idx", "AREAS",
                                                     "KELVARA.DAT", "NEWS0001.BKM"}));
    EXPECT_EQ(packetNameView->getText(), download + "/NEWS0001.ZIP");
    EXPECT_EQ(areaIndex, 0);
    EXPECT_EQ(msgIndex, 0);
    // newPacket leaves no area list loaded; loadPacketState below builds one again from the saved
    // state.
    EXPECT_EQ(areaList, nullptr);
    TPacketState state;
    ASSERT_TRUE(loadPacketState(work, state));
    EXPECT_EQ(state.packetName, download + "/NEWS0001.ZIP");
    EXPECT_EQ(areaList->getCount(), 1);
    EXPECT_TRUE(fs::exists(download + "/NEWS0001.ZIP"));
}

TEST_F(NewPacketTest, AHostilePacketChangesNothingOutsideTheWorkDirectory) {
    std::string outside = dir + "/outside";
    fs::create_directories(outside);
    writeFile(outside + "/keep.txt", "mine");
    // A directory with a plain name that the packet also brings as a file; the directory must stay
    // a directory.
    fs::create_directories(work + "/folders"); // a directory the program uses
    writeFile(work + "/REPLIES", "R1\tmail\tbn\n");
    writeFile(work + "/R1.MSG", "my reply");
    // Members that climb out, an absolute path, a symlink and a file through it, a character
    // device, a directory entry, and the names of the program's own files; the area list itself
    // also names paths.
    packet("EVIL.ZIP",
           {{"AREAS", kAreas + "../../outside/evil\tescape\tun\n/etc/hosts\tabsolute\tun\n"},
            {"0000001.MSG", kNews},
            {"../escape.txt", "climbed out"},
            {"../../outside/keep.txt", "overwritten"},
            {outside + "/abs.txt", "absolute"},
            {"link", outside, 0120777},
            {"link/through.txt", "through the link"},
            {"device", "", 020644},
            {"sub/", "", 040755},
            {"folders", "not a directory"},
            {"REPLIES", "R0\tnews\tbn\n"},
            {"r1.msg", "a reply of the host"},
            {"KELVARA.DAT", "a state of the host"},
            {"evil.msg", kNews}});
    // Everything around the work directory, byte for byte.
    std::string before = snapshot(dir, "work");
    answer = [](const std::string&) { return cmNo; };
    // Even this packet is taken, with result 0, because only its plain entries are unpacked.
    EXPECT_EQ(run("EVIL.ZIP"), 0);

    // The download directory's lock file is New Packet's own, kept for the next one.
    EXPECT_TRUE(fs::exists(dir + "/download/.kelvara-download.lock"));
    // The lock file is removed, so the snapshot taken before it existed can match.
    fs::remove(dir + "/download/.kelvara-download.lock");
    EXPECT_EQ(snapshot(dir, "work"), before);
    // The first box lists the entries refused before unzip runs, beginning with ../escape.txt, and
    // the second lists the unsafe areas.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].rfind("Left out of the packet, as unsafe to unpack: ../escape.txt, ", 0), 0u)
        << boxes[0];
    for (const char* name :
         {"link", "device", "sub/", "REPLIES", "r1.msg", "KELVARA.DAT", "folders"})
        EXPECT_NE(boxes[0].find(name), std::string::npos) << name;
    // Areas whose prefixes are paths are left out, not read from anywhere.
    EXPECT_EQ(boxes[1], "2 areas are left out, as their file names are unsafe: escape, absolute");
    // Only plain files arrived; the reply packet and the directory in the way are as they were.
    EXPECT_EQ(readFile(work + "/REPLIES"), "R1\tmail\tbn\n");
    EXPECT_EQ(readFile(work + "/R1.MSG"), "my reply");
    EXPECT_TRUE(fs::is_directory(work + "/folders"));
    // evil.msg arrives because its name is plain, although no area names it.
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"0000001.MSG", "0000001.idx", "AREAS",
                                                     "EVIL.BKM", "KELVARA.DAT", "R1.MSG", "REPLIES",
                                                     "evil.msg", "folders"}));
}

// An area list may not name the program's own files, however the name is dressed: the reply
// packet and the signature stay as they were, and the next packet does not remove them.
TEST_F(NewPacketTest, AreasNamingTheProgramsOwnFilesAreLeftOut) {
    // Byte-exact contents that include NULs, so their lengths are given explicitly; they are
    // compared after each run.
    const std::string reply = std::string("\0\0\0\x05hello", 9);
    const std::string orders = std::string("\0\0\0\x0bTo: UQWK\n\nX", 15);
    const std::string ok = "OK\tok.group\tun\n";
    struct Case {
        const char* what;
        std::string areas;
    } cases[] = {
        {"NUL after the reply file", std::string("R0.MSG\0\tinnocent.group\tBn\n", 26) + ok},
        {"NUL after the signature", std::string("KELVARA.SIG\0\tinnocent.group\tBn\n", 31) + ok},
        {"the reply file's prefix", "r0\tinnocent.group\tBn\n" + ok},
        {"the orders file's prefix", "R2\tinnocent.group\tBn\n" + ok},
    };
    // Each case puts a program file's name in the first field of the first area line, followed by
    // one plain area that must still be read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        writeFile(work + "/REPLIES", "R0\tnews\tBn\n");
        writeFile(work + "/R0.MSG", reply);
        writeFile(work + "/R2.MSG", orders);
        writeFile(work + "/KELVARA.SIG", "-- \nme\n");
        packet("P.ZIP", {{"AREAS", c.areas}, {"OK.MSG", kNews}});
        // The packet of the case before is not read: it makes way.
        answer = [](const std::string& text) {
            return text.find("not read yet") != std::string::npos ? uint16_t(cmYes)
                                                                  : uint16_t(cmNo);
        };
        EXPECT_EQ(run("P.ZIP"), 0);
        std::erase_if(boxes, [](const std::string& b) {
            return b.find("not read yet") != std::string::npos;
        });
        // Only the disguised area is refused; the OK area is unpacked and the packet is counted a
        // success.
        EXPECT_EQ(boxes,
                  (std::vector<std::string>{"innocent.group is left out: its file name is unsafe",
                                            "Mail successfully unpacked. Delete packet file?"}));
        EXPECT_EQ(readFile(work + "/R0.MSG"), reply);
        EXPECT_EQ(readFile(work + "/R2.MSG"), orders);
        EXPECT_EQ(readFile(work + "/KELVARA.SIG"), "-- \nme\n");
        TPacketState state;
        ASSERT_EQ(loadPacketState(work, state), 1);
        ASSERT_EQ(areaList->getCount(), 1);
        // The one area left is OK.MSG in the work directory.
        EXPECT_EQ(areaList->entry(0)->msgPath, work + "/OK.MSG");
        freeAreaList();
        // The next packet removes what this one brought, and nothing else.
        packet("Q.ZIP", {{"AREAS", ok}, {"OK.MSG", kNews}});
        // Q.ZIP replaces P.ZIP, and removing P.ZIP's files must spare the three files of the
        // program.
        EXPECT_EQ(run("Q.ZIP"), 0);
        EXPECT_EQ(readFile(work + "/R0.MSG"), reply);
        EXPECT_EQ(readFile(work + "/R2.MSG"), orders);
        EXPECT_EQ(readFile(work + "/KELVARA.SIG"), "-- \nme\n");
    }
}

// A damaged list keeps the areas before the damage readable, but the unpacking is no success:
// the packet file is kept for getting the mail again.
TEST_F(NewPacketTest, ACorruptAreaListIsNotCalledASuccess) {
    // A blank line after the one area makes the list damaged.
    packet("P.ZIP", {{"AREAS", kAreas + "\n"}, {"0000001.MSG", kNews}});
    // Every question is answered Yes, yet the packet file survives, because no deletion question
    // is asked.
    answer = [](const std::string&) { return cmYes; };
    EXPECT_EQ(run("P.ZIP"), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "AREAS file corrupt, Restore news pointers and get mail again"});
    EXPECT_TRUE(fs::exists(download + "/P.ZIP"));
    // The area read before the damage is still indexed.
    EXPECT_TRUE(fs::exists(work + "/0000001.idx"));
}

TEST_F(NewPacketTest, RemovesThePreviousPacketOnlyInsideTheWorkDirectory) {
    std::string outside = dir + "/outside";
    fs::create_directories(outside);
    for (const auto& p : {work + "/0000001.MSG", work + "/0000001.idx", work + "/AREAS",
                          work + "/OLD.BKM", work + "/R0.MSG", outside + "/0000002.MSG"})
        writeFile(p, "x");
    // One area inside the work directory with its index, one outside it, and one whose index no
    // longer exists.
    TAreaCollection areas;
    areas.insert(new TAreaEntry(areaTitle(1, "a"), work + "/0000001.MSG", work + "/0000001.idx"));
    areas.insert(new TAreaEntry(areaTitle(1, "b"), outside + "/0000002.MSG", ""));
    areas.insert(new TAreaEntry(areaTitle(1, "c"), work + "/R0.MSG", work + "/gone.idx"));
    removePacketFiles(areas, work + "/OLD.BKM", work);
    // The area list, message file, index and bookmark inside the work directory go; R0.MSG stays
    // although an area names it.
    EXPECT_EQ(workFiles(), std::vector<std::string>{"R0.MSG"});
    EXPECT_TRUE(fs::exists(outside + "/0000002.MSG"));
    EXPECT_TRUE(boxes.empty()); // a file already gone is no failure
}

TEST_F(NewPacketTest, WhatCannotBeUnpackedCostsThePreviousPacketNothing) {
    packet("OLD.ZIP", {{"AREAS", kAreas}, {"0000001.MSG", kNews}});
    answer = [](const std::string&) { return cmNo; };
    // OLD.ZIP is taken first, so every case below must leave it in place as the packet shown.
    ASSERT_EQ(run("OLD.ZIP"), 0);
    writeFile(download + "/TEXT.ZIP", "not an archive\n");
    packet("NOAREAS.ZIP", {{"0000001.MSG", kNews}});
    // DAMAGED.ZIP's member has the fourth ZipMember field set and SECRET.ZIP's the fifth; the
    // expected boxes show unzip failing on the first and the second reported as encrypted.
    packet("DAMAGED.ZIP", {{"AREAS", kAreas}, {"0000001.MSG", kNews, 0100644, true}});
    packet("SECRET.ZIP", {{"AREAS", kAreas}, {"0000001.MSG", kNews, 0100644, false, true}});
    // A file name holding control bytes; in the expected box each of them shows as '?'.
    const std::string retitle = "\x1b]0;owned\x07\x1b[2J.ZIP";
    packet(retitle, {{"AREAS", kAreas}, {"0000001.MSG", kNews}});
    // The whole scratch tree after OLD.ZIP; no case may change a byte of it, the download
    // directory included, so a refused packet is not deleted either.
    std::string previous = snapshot(dir);
    struct Case {
        std::string name;
        std::string box;
        int result;
    } cases[] = {
        {"TEXT.ZIP", download + "/TEXT.ZIP\nis not a ZIP archive", 1},
        {"NOAREAS.ZIP", download + "/NOAREAS.ZIP\nholds no AREAS file: it is not a SOUP packet", 1},
        {"DAMAGED.ZIP",
         "Unable to unpack " + download +
             "/DAMAGED.ZIP\nunzip ended with exit code 2; the previous packet is kept",
         2},
        {"SECRET.ZIP", download + "/SECRET.ZIP\nis encrypted (0000001.MSG): it cannot be unpacked",
         1},
        {retitle,
         download + "/?]0;owned??[2J.ZIP\nhas control characters in its name: rename it to "
                    "unpack it",
         1},
        {"", "", 1}, // the dialog cancelled
    };
    for (const Case& c : cases) {
        boxes.clear();
        // The result is 1 when the packet is refused before unzip, and 2 when it is unzip's own
        // exit code passed on.
        EXPECT_EQ(run(c.name), c.result) << c.name;
        EXPECT_EQ(boxes,
                  c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(snapshot(dir), previous) << c.name;
        EXPECT_EQ(packetNameView->getText(), download + "/OLD.ZIP");
    }
}

TEST_F(NewPacketTest, TheUnpackersResultDecides) {
    std::string bin = binDir();
    // The real unzip's path; each script calls it, so the archive is really unpacked before the
    // script exits with its own code.
    std::string unzip = findInPath("unzip");
    struct Case {
        const char* what;
        std::string script; // the stand-in unzip; empty: none found
        uint16_t warningAnswer;
        int result;
        std::vector<std::string> boxes;
        bool indexed;
    } cases[] = {
        {"warning, Yes",
         unzip + " \"$@\"; exit 1\n",
         cmYes,
         0,
         {"Warning, " + download + "/P.ZIP may not have uncompressed correctly\nContinue?",
          "1 message not read yet. Replace the packet?",
          "Mail successfully unpacked. Delete packet file?"},
         true},
        {"warning, No",
         unzip + " \"$@\"; exit 1\n",
         cmNo,
         1,
         {"Warning, " + download + "/P.ZIP may not have uncompressed correctly\nContinue?"},
         false},
        {"failure",
         unzip + " \"$@\"; exit 3\n",
         cmNo,
         3,
         {"Unable to unpack " + download +
          "/P.ZIP\nunzip ended with exit code 3; the previous packet is kept"},
         false},
        {"success without the files",
         "exit 0\n",
         cmNo,
         1,
         {"Unable to unpack " + download +
          "/P.ZIP\nunzip did not unpack AREAS, 0000001.MSG; the previous packet is kept"},
         false},
        {"missing",
         "",
         cmNo,
         -1,
         {"Dos error with unzip\n" + std::string(std::strerror(ENOENT))},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty work directory and takes OLD.ZIP again as the previous
        // packet.
        fs::remove_all(work);
        fs::create_directories(work);
        // Any script left by the case before is removed first.
        fs::remove(bin + "/unzip");
        packet("OLD.ZIP", {{"AREAS", "0000009\told.group\tun\n"}, {"0000009.MSG", kNews}});
        answer = [](const std::string&) { return cmNo; };
        ASSERT_EQ(run("OLD.ZIP"), 0);
        std::string previous = snapshot(work);
        boxes.clear();
        packet("P.ZIP", {{"AREAS", kAreas}, {"0000001.MSG", kNews}});
        // With no script, PATH is only bin, which now holds no unzip, so starting it fails with
        // ENOENT and the result is -1.
        if (!c.script.empty())
            writeScript(bin + "/unzip", c.script);
        else
            ::setenv("PATH", bin.c_str(), 1);
        uint16_t warningAnswer = c.warningAnswer;
        // The not-read question about OLD.ZIP is always answered Yes; the warning gets the case's
        // answer, and every other question gets No.
        answer = [&](const std::string& text) {
            if (text.find("not read yet") != std::string::npos) return uint16_t(cmYes);
            return text.rfind("Warning", 0) == 0 ? warningAnswer : uint16_t(cmNo);
        };
        // Exit code 1 leads to the warning question, and exit code 3 comes back as the result;
        // exit 0 without the files is still refused.
        EXPECT_EQ(run("P.ZIP"), c.result);
        ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
        EXPECT_EQ(boxes, c.boxes);
        // A packet not taken leaves the previous one as it was, its state included.
        if (c.indexed) {
            EXPECT_TRUE(fs::exists(work + "/0000001.idx"));
            EXPECT_FALSE(fs::exists(work + "/0000009.MSG"));
        } else {
            // When P.ZIP is not taken, the work directory, the saved state included, is exactly as
            // before.
            EXPECT_EQ(snapshot(work), previous);
        }
        EXPECT_EQ(packetNameView->getText(), download + (c.indexed ? "/P.ZIP" : "/OLD.ZIP"));
    }
}

TEST_F(NewPacketTest, AsksAboutAnOldReplyArchiveAndThePacketFile) {
    // No on the first pass and Yes on the second, given alike to the reply-archive question and
    // the packet-file question.
    for (uint16_t yes : {cmNo, cmYes}) {
        boxes.clear();
        packet("NEWS.ZIP", {{"AREAS", kAreas}, {"0000001.MSG", kNews}});
        writeFile(upload + "/NEWS.REP", "old replies");
        answer = [&](const std::string&) { return yes; };
        EXPECT_EQ(run("NEWS.ZIP"), 0);
        // The second time the first packet, still unread, is replaced on Yes.
        if (yes == cmYes && !boxes.empty() &&
            boxes[0] == "1 message not read yet. Replace the packet?")
            boxes.erase(boxes.begin());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "A reply packet (" + upload +
                                "/NEWS.REP) from a previous download has been found. Select Yes "
                                "to delete it, to avoid sending these replies again.");
        EXPECT_EQ(boxes[1], "Mail successfully unpacked. Delete packet file?");
        // The old reply archive and the packet file both survive only on No.
        EXPECT_EQ(fs::exists(upload + "/NEWS.REP"), yes == cmNo);
        EXPECT_EQ(fs::exists(download + "/NEWS.ZIP"), yes == cmNo);
    }
}

TEST_F(NewPacketTest, APacketWithUnreadMessagesMakesWayOnlyWhenTheUserSaysSo) {
    const std::string article = "From: a@b\nSubject: hello\n\nA message.\n";
    // Two articles, each with its exact byte count, so the old packet holds two messages.
    const std::string two = "#! rnews " + std::to_string(article.size()) + "\n" + article +
                            "#! rnews " + std::to_string(article.size()) + "\n" + article;
    struct Case {
        const char* name;
        std::string marks; // the old packet's two mark bytes; empty: no bookmark file at all
        uint16_t reply;    // 0: Enter, the default button
        std::vector<std::string> boxes;
        bool replaced;
    };
    const std::string question = "2 messages not read yet. Replace the packet?";
    const std::string success = "Mail successfully unpacked. Delete packet file?";
    // The mark bytes: read, killed, and a NUL for unread.
    const std::string R(1, static_cast<char>(msgRead)), K(1, static_cast<char>(msgKilled));
    const std::string U(1, '\0');
    const Case cases[] = {
        {"unread: Enter keeps it", U + U, 0, {question}, false},
        {"unread: Yes replaces it", U + U, cmYes, {question, success}, true},
        {"one read, one not", R + U, 0, {"1 message not read yet. Replace the packet?"}, false},
        {"read and killed: no question", R + K, 0, {success}, true},
        {"no bookmark file: every message unread", "", 0, {question}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directories(work);
        packet("OLD.ZIP", {{"AREAS", "0000009\told.group\tun\n"}, {"0000009.MSG", two}});
        answer = [](const std::string&) { return cmNo; };
        ASSERT_EQ(run("OLD.ZIP"), 0);
        // The bookmark keeps its first 35 bytes, and the case's two marks are put after them.
        const std::string bookmark = work + "/OLD.BKM";
        if (c.marks.empty())
            fs::remove(bookmark);
        else
            writeFile(bookmark, readFile(bookmark).substr(0, 35) + c.marks);
        const std::string previous = snapshot(work);
        boxes.clear();
        packet("NEW.ZIP", {{"AREAS", kAreas}, {"0000001.MSG", kNews}});
        const uint16_t reply = c.reply;
        answer = [&](const std::string& text) {
            return text.find("not read yet") != std::string::npos ? reply : uint16_t(cmNo);
        };
        // The result is 1 whenever the user keeps the old packet.
        EXPECT_EQ(run("NEW.ZIP"), c.replaced ? 0 : 1);
        EXPECT_EQ(boxes, c.boxes);
        if (!c.replaced) {
            // A kept packet leaves the whole work directory unchanged.
            EXPECT_EQ(snapshot(work), previous) << "the old packet is as it was";
        }
        EXPECT_EQ(packetNameView->getText(), download + (c.replaced ? "/NEW.ZIP" : "/OLD.ZIP"));
    }
}

TEST_F(NewPacketTest, APacketWithoutMessagesSaysSoAndOffersNoReading) {
    packet("EMPTY.ZIP", {{"AREAS", "0000001\tquiet.group\tun\n"}, {"0000001.MSG", ""}});
    answer = [](const std::string&) { return cmYes; };
    // Yes deletes the packet file, yet the result is 1, so the program does not go on to reading.
    EXPECT_EQ(run("EMPTY.ZIP"), 1) << "no Read mail now? after it";
    EXPECT_EQ(boxes, std::vector<std::string>{
                         download + "/EMPTY.ZIP\nholds no messages. Delete packet file?"});
    EXPECT_FALSE(fs::exists(download + "/EMPTY.ZIP")) << "Yes deleted it";
}

TEST_F(NewPacketTest, RelativeDirectoriesMeanWhereTheProgramStands) {
    SavedDirectory back;
    // The three settings are relative, so they resolve against dir, which becomes the current
    // directory here.
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    // run compares the current directory afterwards against here, which is now dir.
    here = dir;
    setField(setup.paths.workDir, "work");
    setField(setup.paths.downloadDir, "download");
    setField(setup.paths.uploadDir, "upload");
    packet("NEWS.ZIP", {{"AREAS", kAreas}, {"0000001.MSG", kNews}});
    writeFile(upload + "/NEWS.REP", "old replies");
    answer = [](const std::string&) { return cmNo; };
    EXPECT_EQ(run("NEWS.ZIP"), 0);
    ASSERT_EQ(boxes.size(), 2u);
    // The box shows the full upload path, so the relative setting was joined to the current
    // directory.
    EXPECT_EQ(boxes[0].rfind("A reply packet (" + upload + "/NEWS.REP)", 0), 0u) << boxes[0];
    EXPECT_TRUE(fs::exists(work + "/0000001.idx"));
}

TEST_F(NewPacketTest, SettingsThatStopItBeforeTheDialog) {
    struct Case {
        const char* what;
        std::string workDir;
        std::string downloadDir;
        uint16_t createAnswer;
        std::vector<std::string> boxes;
        bool workMade;
    } cases[] = {
        {"no work directory", "", download, cmNo, {"No work directory entered in setup"}, false},
        {"work directory declined",
         dir + "/new",
         download,
         cmNo,
         {"Work directory " + dir + "/new doesn't exist, creat now?"},
         false},
        {"work directory cannot be made",
         dir + "/no/new",
         download,
         cmYes,
         {"Work directory " + dir + "/no/new doesn't exist, creat now?",
          "Couldn't create directory " + dir + "/no/new"},
         false},
        {"no download directory",
         dir + "/new",
         "",
         cmYes,
         {"Work directory " + dir + "/new doesn't exist, creat now?",
          "No download directory entered in setup"},
         true},
        {"download directory missing",
         work,
         dir + "/none",
         cmYes,
         {"Invalid directory " + dir + "/none in setup.\n" + std::strerror(ENOENT)},
         true},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // Removed on every pass, so the create question is asked again.
        fs::remove_all(dir + "/new");
        setField(setup.paths.workDir, c.workDir);
        setField(setup.paths.downloadDir, c.downloadDir);
        uint16_t a = c.createAnswer;
        answer = [&](const std::string&) { return a; };
        // Every case stops with 1 before the file dialog, so NEVER.ZIP is never looked for.
        EXPECT_EQ(run("NEVER.ZIP"), 1) << c.what;
        EXPECT_EQ(boxes, c.boxes) << c.what;
        if (!c.workDir.empty()) {
            // The directory exists afterwards only where the user said Yes and creating it worked.
            EXPECT_EQ(fs::is_directory(c.workDir), c.workMade) << c.what;
        }
    }
}

TEST(PacketContents, TakesOnlyPlainFilesWithPlainNames) {
    std::vector<ZipEntry> entries;
    auto add = [&](const char* name, ZipEntry::Kind kind = ZipEntry::regular,
                   bool encrypted = false) {
        // Sets the name, kind and encrypted flag; size stays 0.
        entries.push_back(ZipEntry{name, kind, encrypted});
    };
    add("AREAS");
    add("0000001.MSG");
    // The duplicate name is taken only once.
    add("0000001.MSG"); // twice in the archive, once on the command line
    // Each of these 15 names is refused: path pieces, hidden, option-like or pattern names, a tab,
    // non-ASCII bytes, and the program's own file names in any case.
    for (const char* bad :
         {"../x", "/abs", "a/b", "a\\b", ".hidden", "-d", "*.MSG", "we[ird]", "tab\tname",
          "caf\xc3\xa9", "REPLIES", "r0.msg", "R2.MSG", "Kelvara.cfg", "old.bkm"})
        add(bad);
    add("link", ZipEntry::symlink);
    add("node", ZipEntry::special);
    add("dir", ZipEntry::directory);
    add("secret", ZipEntry::regular, true);
    PacketContents c = choosePacketEntries(entries);
    EXPECT_EQ(c.take, (std::vector<std::string>{"AREAS", "0000001.MSG"}));
    // 18 is those 15 names plus the symlink, the special file and the directory; the encrypted
    // entry is listed on its own.
    EXPECT_EQ(c.leftOut.size(), 18u);
    EXPECT_EQ(c.encrypted, std::vector<std::string>{"secret"});
    // unzip is called with -o, the archive, each name taken, then -d and the target directory.
    EXPECT_EQ(unpackerArguments("/dl/P.ZIP", c.take, "/w/.u"),
              (std::vector<std::string>{"unzip", "-o", "/dl/P.ZIP", "AREAS", "0000001.MSG", "-d",
                                        "/w/.u"}));
}

} // namespace
