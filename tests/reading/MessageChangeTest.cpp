// Delete and Edit Message from the message list of a reading session: the question, the
// editor, the area's file, count and marks afterwards, and the session leaving the area.
#include "reading/MessageChange.h"

#include "tests/reading/SessionFixture.h"

#include "reading/ReadingSession.h"
#include "replies/ReplyPacket.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/PacketState.h"

#include <sys/stat.h>

using namespace sessiontest;

namespace {

// One mark byte per message, in the order the bookmark holds them after its leading bytes. A run
// of them gives an area's messages in order: alpha's three, then beta's two. O is the zero byte, a
// message with no mark.
const std::string R(1, static_cast<char>(msgRead));
const std::string S(1, static_cast<char>(msgSaved));
const std::string K(1, static_cast<char>(msgKilled));
const std::string O(1, '\0');

// Each Msg gets only its subject; its other fields keep their defaults.
std::vector<Msg> unread(std::initializer_list<const char*> subjects) {
    std::vector<Msg> list;
    for (const char* s : subjects)
        list.push_back({s});
    return list;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The texts of a binary message file, without their lengths.
std::vector<std::string> messagesIn(const std::string& path) {
    // Each record is a four-byte big-endian length followed by that many bytes. For example, 00 00
    // 00 05 and five bytes yield one five-byte text and move pos on by nine. Fewer than four
    // trailing bytes end the loop. A length that runs past the end yields the rest of the file and
    // puts pos beyond it.
    std::string bytes = readAll(path);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos + 4 <= bytes.size()) {
        size_t n = 0;
        for (int i = 0; i < 4; ++i)
            n = n << 8 | static_cast<unsigned char>(bytes[pos + static_cast<size_t>(i)]);
        out.push_back(bytes.substr(pos + 4, n));
        pos += 4 + n;
    }
    return out;
}

// The expected full text of a message with this subject. For a2, its body line is what the
// editor's sed expression finds.
std::string message(const std::string& subject) {
    return "From: Ann <ann@example.com>\nSubject: " + subject +
           "\nDate: Tue, 05 Jul 1994 10:00:00 GMT\n\nAbout " + subject + ".\n";
}

struct MessageChangeTest : SessionTest {
    std::string editor = dir + "/editor";
    // Set in the constructor, so each test's session finds the script as its editor and the test
    // directory as its work directory.
    MessageChangeTest() {
        // The editor lengthens the second message's text.
        writeFile(editor, "#!/bin/sh\nsed -i 's/About a2/About a2, and more besides/' \"$1\"\n");
        // Without the execute bits the script could not be run as the editor.
        chmod(editor.c_str(), 0755);
        // snprintf into the fixed arrays truncates a path longer than the field instead of
        // overrunning it.
        std::snprintf(setup.paths.editorPath, sizeof setup.paths.editorPath, "%s", editor.c_str());
        std::snprintf(setup.paths.workDir, sizeof setup.paths.workDir, "%s", dir.c_str());
    }
};

TEST_F(MessageChangeTest, DeleteAndEditChangeTheAreaAndLeaveIt) {
    const std::string a2Edited = "From: Ann <ann@example.com>\nSubject: a2\nDate: Tue, 05 Jul "
                                 "1994 10:00:00 GMT\n\nAbout a2, and more besides.\n";
    // The expected marks differ from the starting ones because a1 has been opened, so its byte
    // becomes R. A Delete answered Yes also takes a2's byte out of the run, so five bytes become
    // four.
    const struct {
        const char* what;
        int16_t mode; // 1 the folders, 2 the replies
        char key;
        char answer;
        std::vector<std::string> left;
        std::string marks; // alpha's run, then beta's
        const char* title;
        bool repliesChanged;
    } cases[] = {
        {"Delete, Yes",
         1,
         'd',
         'y',
         {message("a1"), message("a3")},
         R + S + K + R,
         "    2 alpha",
         false},
        {"Delete, No",
         1,
         'd',
         'n',
         {message("a1"), message("a2"), message("a3")},
         R + O + S + K + R,
         "    3 alpha",
         false},
        {"Edit, Yes, in the replies",
         2,
         'e',
         'y',
         {message("a1"), a2Edited, message("a3")},
         R + O + S + K + R,
         "    3 alpha",
         true},
        {"Edit, No",
         2,
         'e',
         'n',
         {message("a1"), message("a2"), message("a3")},
         R + O + S + K + R,
         "    3 alpha",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty area list and a freshly written packet, so no change
        // carries over.
        areas.freeAll();
        makePacket({{"alpha", unread({"a1", "a2", "a3"})}, {"beta", unread({"b1", "b2"})}});
        // a3 was saved; beta's marks must stay with beta's messages.
        setMarks(O + O + S + K + R);
        readMode = c.mode;
        // In mode 2 the marks are checked in replymsg.bkm, so that file starts as a copy of the
        // bookmark.
        if (c.mode == 2) std::filesystem::copy_file(bookmark, dir + "/replymsg.bkm");
        repliesChanged = false;
        areaIndex = 0;
        msgIndex = 0;
        const bool done = c.answer == 'y';
        // Each step names the view expected to take the key. Enter opens alpha and then a1, Esc
        // returns to the list, then come the command key and the answer to its question.
        std::vector<Step> script = {{"chooser 0", kbEnter},
                                    {"list 0", kbEnter},
                                    {"message 0", kbEsc},
                                    {"list 1", key(c.key)},
                                    {"other", key(c.answer)}};
        // A Yes leaves the area, so the chooser comes next. A No stays in the list, which needs
        // one more Esc.
        if (done)
            script.push_back({"chooser 1", kbEsc});
        else
            script.insert(script.end(), {{"list 1", kbEsc}, {"chooser 1", kbEsc}});
        run(script);

        EXPECT_EQ(messagesIn(dir + "/0000000.MSG"), c.left);
        EXPECT_EQ(areas.entry(0)->title, c.title);
        // The first 35 bytes are skipped so only the mark bytes are compared.
        std::string bkm = readAll(c.mode == 2 ? dir + "/replymsg.bkm" : bookmark).substr(35);
        EXPECT_EQ(bkm, c.marks);
        EXPECT_EQ(repliesChanged, c.repliesChanged);
        // The rebuilt index describes the file: the area reads back as it now is.
        TAreaCollection again;
        ASSERT_EQ(indexPacket(again, dir + "/check.bkm", dir, "AREAS"), 1);
        EXPECT_EQ(again.entry(0)->title, c.title);
        // copy_file fails when its target exists, so the copy is removed before the next mode-2
        // case.
        std::filesystem::remove(dir + "/replymsg.bkm");
    }
}

TEST_F(MessageChangeTest, TheKindOfAnAreaComesFromItsSource) {
    // The packet's AREAS names its files in lower case; the unpacked files may be upper case.
    writeFile(dir + "/AREAS", "0000000\tnews\tun\n0000003\tEmail\tMn\n");
    const struct {
        int16_t mode;
        std::string msgPath;
        char kind;
    } cases[] = {
        {1, dir + "/0000003.MSG", 'b'},  {2, dir + "/R1.MSG", 'b'},
        {0, dir + "/0000003.MSG", 'M'},  {0, dir + "/0000000.msg", 'u'},
        {0, dir + "/0000009.MSG", '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msgPath);
        // An Enter is queued for any view the call opens. onEmpty is cleared afterwards so no
        // staged callback is left for the next case.
        d.stages({[](THeadlessDriver& drv) { drv.postKey(kbEnter); }});
        // Modes 1 and 2 give 'b' whatever the file. In mode 0 the kind is the first letter of the
        // flags on the AREAS line for that file, with upper- or lower-case names alike. It is '\0'
        // when no line names the file.
        EXPECT_EQ(areaKind(c.msgPath, c.mode, dir), c.kind);
        d.onEmpty = nullptr;
    }
}

TEST_F(MessageChangeTest, ADeleteInThePacketKeepsItsKindAndThePacketStateFile) {
    // An rnews area of two messages, then an area whose marks must stay its own.
    const std::string a = message("a1"), b = message("a2");
    writeFile(dir + "/AREAS", "0000000\tnews\tun\n0000001\tmail\tbn\n");
    // Each rnews batch is a "#! rnews <length>" line followed by that many bytes.
    writeFile(dir + "/0000000.msg", "#! rnews " + std::to_string(a.size()) + "\n" + a +
                                        "#! rnews " + std::to_string(b.size()) + "\n" + b);
    // The mail area's single record has a four-byte big-endian length. One char holds it whole
    // only because the message is shorter than 256 bytes.
    writeFile(dir + "/0000001.msg", std::string("\0\0\0", 3) + static_cast<char>(a.size()) + a);
    const std::string bkm = dir + "/PACKET.BKM";
    ASSERT_EQ(indexPacket(areas, bkm, dir, "AREAS"), 1);
    // The bookmark is rewritten with news's two marks, R and S, then mail's K. The delete must
    // drop the R alone.
    writeFile(bkm, std::string(FileSignature, fileSignatureSize) + R + S + K);
    TPacketState state{0, 1, "/dl/PACKET.ZIP"};
    // The area list global points at the collection while the state is saved and the delete runs.
    // It is cleared once they are done.
    areaList = &areas;
    ASSERT_TRUE(savePacketState(dir, state));
    readMode = 0;
    bookmarkPath = bkm;

    d.stages({[](THeadlessDriver& drv) { drv.postKey(key('y')); }});
    TIndexEntry first = makeEntry(0, 0);
    // The offset is the length of the batch line, so the entry points at a1's text itself.
    first.offset = static_cast<int64_t>(("#! rnews " + std::to_string(a.size()) + "\n").size());
    first.setLength(std::to_string(a.size()));
    EXPECT_EQ(deleteMessage(areas, 0, first), MessageChange::done);
    areaList = nullptr;

    EXPECT_EQ(readAll(dir + "/0000000.msg"), "#! rnews " + std::to_string(b.size()) + "\n" + b);
    EXPECT_EQ(areas.entry(0)->title, "    1 news");
    EXPECT_EQ(readAll(bkm).substr(35), S + K);
    TAreaCollection stored;
    TPacketState read;
    const std::string dat = readAll(dir + "/KELVARA.DAT");
    // The saved state must have been rewritten with the new title, while its message index stays
    // 1.
    ASSERT_TRUE(readPacketState(dat, "KELVARA.DAT", read, stored));
    EXPECT_EQ(stored.entry(0)->title, "    1 news");
    EXPECT_EQ(read.msgIndex, 1);
}

} // namespace
