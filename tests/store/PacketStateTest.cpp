/*
 * Checks how the packet state file KELVARA.DAT in a work directory is written and read back. The
 * file is a signature, the area and message indexes as 16-bit values low byte first, an 80-byte
 * packet name field, and three lines per area: title, message path and index path. loadPacketState
 * fills the global areaList and the TPacketState passed in, while savePacketState writes the areas
 * held in areaList. Further tests cover the bookmark path taken from the packet name,
 * restoreIndexes rebuilding the state from the packet's AREAS file, and each area's mail or news
 * kind. Reports are caught by a RecordingReporter, and the fixture frees areaList after each test.
 */
#include "store/PacketState.h"
#include "app/ReaderApp.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/FaultInjection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace storetest;

// A report of a bad file is the file's path followed by this text.
const std::string corruptText =
    " file is corrupt or incompatible, select Restore Indexes from News Incoming menu";

// One loaded area as three strings, so whole lists compare with ==; PrintTo lets gtest print a
// failing area readably.
struct Area {
    std::string title, msgPath, idxPath;
    bool operator==(const Area&) const = default;
    friend void PrintTo(const Area& a, std::ostream* os) {
        *os << a.title << "|" << a.msgPath << "|" << a.idxPath;
    }
};

// Builds the fixed start of the file: the signature, then each index low byte first. head(0x0102,
// 5, ...) adds the bytes 02 01 05 00, and -1 becomes FF FF.
std::string head(int16_t area, int16_t msg, const std::string& nameField) {
    std::string b(FileSignature, fileSignatureSize);
    b += static_cast<char>(area & 0xFF);
    b += static_cast<char>((area >> 8) & 0xFF);
    b += static_cast<char>(msg & 0xFF);
    b += static_cast<char>((msg >> 8) & 0xFF);
    return b + nameField;
}

// An 80-byte name field: the name, its terminator, and whatever followed in memory.
std::string nameField(const std::string& name, char filler = '\0') {
    // The name must be under 80 bytes so that it fits the field with its terminator. filler stands
    // for leftover bytes after the terminator, which loading must ignore.
    std::string f = name + '\0';
    f.append(80 - f.size(), filler);
    return f;
}

// A null list gives an empty vector, which is how a failed load shows up.
std::vector<Area> areasOf(const TAreaCollection* list) {
    std::vector<Area> out;
    for (ccIndex i = 0; list && i < list->getCount(); ++i)
        out.push_back({list->entry(i)->title, list->entry(i)->msgPath, list->entry(i)->idxPath});
    return out;
}

class PacketStateTest : public ::testing::Test {
  protected:
    TempDir dir;
    RecordingReporter reporter;
    std::string datPath = dir / "KELVARA.DAT";

    // Loading creates the global areaList, so it is freed after every test to keep tests apart.
    void TearDown() override { freeAreaList(); }
};

TEST_F(PacketStateTest, LoadingTakesTheAreasWhoseThreeLinesAreThere) {
    // Two areas; the second has an empty index path line, which still counts as its third line.
    const std::string areaLines = "    3 comp.lang\n/w/0000001.MSG\n/w/0000001.idx\n"
                                  "    0 empty\n/w/0000002.MSG\n\n";
    struct Case {
        const char* what;
        std::optional<std::string> bytes; // none: no file
        bool result;                      // whether the load counts as done
        std::vector<Area> areas;
        std::vector<std::string> messages;
        TPacketState state; // after the load, starting from {7, 8, "/old.zip"}
    };
    const std::vector<Area> both = {{"    3 comp.lang", "/w/0000001.MSG", "/w/0000001.idx"},
                                    {"    0 empty", "/w/0000002.MSG", ""}};
    // Every case starts from this state, so the checks show which fields a load changed.
    const TPacketState before{7, 8, "/old.zip"};
    // A missing file changes nothing and is not reported. An empty name keeps the known one, bytes
    // after the terminator are ignored, and an area lacking its third line is dropped. A final
    // line without a newline still counts. If the head reads but no area follows, the indexes are
    // taken yet the load fails. Only a bad or short signature is reported, and a different version
    // number is accepted.
    const Case cases[] = {
        {"missing", std::nullopt, 0, {}, {}, before},
        {"whole",
         head(1, 2, nameField("/dl/NEWS.ZIP")) + areaLines,
         1,
         both,
         {},
         {1, 2, "/dl/NEWS.ZIP"}},
        {"empty name keeps the one known",
         head(1, 2, nameField("")) + areaLines,
         1,
         both,
         {},
         {1, 2, "/old.zip"}},
        {"bytes after the name's terminator",
         head(1, 2, nameField("/a.zip", 'Q')) + areaLines,
         1,
         both,
         {},
         {1, 2, "/a.zip"}},
        {"last area short of a line",
         head(1, 2, nameField("/a.zip")) + areaLines + "    5 cut\n/w/x.MSG\n",
         1,
         both,
         {},
         {1, 2, "/a.zip"}},
        {"last line without newline",
         head(1, 2, nameField("/a.zip")) + "    3 comp.lang\n/w/0000001.MSG\n/w/0000001.idx",
         1,
         {both[0]},
         {},
         {1, 2, "/a.zip"}},
        {"head but no areas", head(-1, 300, nameField("/a.zip")), 0, {}, {}, {-1, 300, "/a.zip"}},
        {"name field cut short", head(1, 2, "/a.zip"), 0, {}, {}, {1, 2, "/old.zip"}},
        {"position cut short", head(1, 2, "").substr(0, 37), 0, {}, {}, before},
        {"wrong signature",
         "Kelvara Offline Reader Versiom 1.00" + std::string(84, '\0'),
         0,
         {},
         {datPath + corruptText},
         before},
        {"shorter than the signature",
         std::string(FileSignature, 33),
         0,
         {},
         {datPath + corruptText},
         before},
        {"empty file", "", 0, {}, {datPath + corruptText}, before},
        {"another version",
         "Kelvara Offline Reader Version 2.07" +
             head(1, 2, nameField("/a")).substr(fileSignatureSize) + areaLines,
         1,
         both,
         {},
         {1, 2, "/a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first, so a case without bytes finds nothing left from the case
        // before.
        std::filesystem::remove(datPath);
        if (c.bytes) writeFile(datPath, *c.bytes);
        reporter.texts.clear();
        TPacketState state = before;
        EXPECT_EQ(loadPacketState(dir.str(), state), c.result);
        EXPECT_EQ(areasOf(areaList), c.areas);
        // areaList exists exactly when the load counts as done.
        EXPECT_EQ(areaList != nullptr, c.result);
        EXPECT_EQ(reporter.texts, c.messages);
        EXPECT_EQ(state.areaIndex, c.state.areaIndex);
        EXPECT_EQ(state.msgIndex, c.state.msgIndex);
        EXPECT_EQ(state.packetName, c.state.packetName);
        // Freed each case, because each successful load makes a new list.
        freeAreaList();
    }
}

// A 6+94=100-byte title comes back as its first 79 bytes. Packet names of 79, 80 and 130 bytes,
// long area paths and a negative message index all come back whole.
TEST_F(PacketStateTest, SavedStateLoadsBackWithLongPathsWholeAndTitlesCutTo79) {
    const std::string longDir = "/" + std::string(120, 'd');
    const std::string longName = longDir + "/NEWS.ZIP";
    const std::string longTitle = "   12 " + std::string(94, 'n'); // an area name of 94
    struct Case {
        std::string packetName;
        std::vector<Area> areas;
    };
    const Case cases[] = {
        {"/dl/NEWS.ZIP", {{"    1 a", "/w/a.msg", "/w/a.idx"}}},
        {std::string(79, 'p'), {{"    1 a", "/w/a.msg", ""}}},
        {std::string(80, 'p'), {{"    1 a", "/w/a.msg", ""}}},
        {longName,
         {{longTitle, longDir + "/0000001.MSG", longDir + "/0000001.idx"},
          {"    0 b", longDir + "/0000002.MSG", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packetName.size());
        // savePacketState reads the global areaList, so it is filled first, then freed before
        // loading, so the checked areas can only come from the file.
        areaList = new TAreaCollection(30, 100);
        for (const auto& a : c.areas)
            areaList->insert(new TAreaEntry(a.title, a.msgPath, a.idxPath));
        ASSERT_TRUE(savePacketState(dir.str(), TPacketState{3, -4, c.packetName}));
        freeAreaList();

        TPacketState loaded;
        ASSERT_TRUE(loadPacketState(dir.str(), loaded));
        EXPECT_EQ(loaded.areaIndex, 3);
        EXPECT_EQ(loaded.msgIndex, -4);
        EXPECT_EQ(loaded.packetName, c.packetName);
        std::vector<Area> expected = c.areas;
        for (auto& a : expected)
            a.title = a.title.substr(0, 79);
        EXPECT_EQ(areasOf(areaList), expected);
        freeAreaList();
    }
    // No case may report anything.
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(PacketStateTest, AShortPacketNameKeepsTheFixedLayout) {
    areaList = new TAreaCollection(30, 100);
    areaList->insert(new TAreaEntry("    2 alt.test", "/w/1.msg", "/w/1.idx"));
    ASSERT_TRUE(savePacketState(dir.str(), TPacketState{0x0102, 5, "/dl/P.ZIP"}));
    // With a name under 80 bytes, the file is exactly the fixed head followed by each area's three
    // lines; 0x0102 is written as 02 01.
    EXPECT_EQ(readFile(datPath),
              head(0x0102, 5, nameField("/dl/P.ZIP")) + "    2 alt.test\n/w/1.msg\n/w/1.idx\n");
}

TEST_F(PacketStateTest, LowMemoryWhileLoadingGivesNoPacket) {
    writeFile(datPath, head(0, 0, nameField("/a.zip")) + "    1 a\n/m\n/i\n");
    // The reporter makes memory look low, so the load fails, leaves no list and reports once.
    reporter.low = true;
    TPacketState state;
    EXPECT_FALSE(loadPacketState(dir.str(), state));
    EXPECT_EQ(areaList, nullptr);
    EXPECT_EQ(reporter.texts, std::vector<std::string>{"Couldn't load previous packet data"});
}

TEST_F(PacketStateTest, SaveThatCannotCreateTheFileReportsAndLeavesNoFile) {
    const std::string missing = dir / "no-such-dir";
    // Saving into a directory that does not exist fails and reports the full path with the
    // system's text for ENOENT.
    EXPECT_FALSE(savePacketState(missing, TPacketState{}));
    ASSERT_EQ(reporter.texts.size(), 1u);
    EXPECT_EQ(reporter.texts[0],
              "Couldn't save to " + missing + "/KELVARA.DAT\n" + std::strerror(ENOENT));
}

TEST_F(PacketStateTest, SaveThatFailsPartWayReportsItAndLeavesTheOldFileAsItWas) {
    const std::string before = head(1, 1, nameField("/dl/A.ZIP")) + "    1 a\n/m\n/i\n";
    writeFile(datPath, before);
    areaList = new TAreaCollection(30, 100);
    areaList->insert(new TAreaEntry("    2 b", "/w/2.msg", "/w/2.idx"));
    bool saved = true;
    {
        // Files may grow to 64 bytes only while the limit object lives, so the write fails with
        // EFBIG; its scope ends before the checks.
        faultinjection::FileSizeLimit limit(64); // less than the new file's head
        saved = savePacketState(dir.str(), TPacketState{0, 0, "/dl/B.ZIP"});
    }
    EXPECT_FALSE(saved);
    // After the failed save the old file must be byte for byte as it was.
    EXPECT_EQ(readFile(datPath), before);
    EXPECT_EQ(reporter.texts, std::vector<std::string>{"Couldn't write to " + datPath + "\n" +
                                                       std::strerror(EFBIG)});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              1); // no new file left beside it
}

TEST_F(PacketStateTest, SaveReplacesTheFileWholeAndKeepsItsLetterCase) {
    // A lower-case file of 5000 bytes is already there. The save must write to that name and leave
    // only the new, shorter contents.
    writeFile(dir / "kelvara.dat", std::string(5000, 'x'));
    ASSERT_TRUE(savePacketState(dir.str(), TPacketState{0, 0, "/p.zip"}));
    EXPECT_EQ(readFile(dir / "kelvara.dat"), head(0, 0, nameField("/p.zip")));
    // No upper-case second file is made beside it.
    EXPECT_FALSE(std::filesystem::exists(datPath));
}

TEST_F(PacketStateTest, BookmarkPathIsThePacketNameCutAtItsFirstDot) {
    // An existing lower-case remake.bkm is chosen for the REMAKE packet.
    writeFile(dir / "remake.bkm", "");
    // A dot in a directory such as in.box is not used; the name stops at the first dot of the file
    // name. So news.tar.gz gives news.BKM, and a name without a dot gains .BKM whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/pkt/NEWS.ZIP", "NEWS.BKM"},   {"/in.box/NEWS.ZIP", "NEWS.BKM"},
        {"/dl/news.tar.gz", "news.BKM"}, {"NOEXT", "NOEXT.BKM"},
        {"/dl.d/REMAKE", "remake.bkm"}, // the file Restore Indexes made, whatever its case
    };
    for (const auto& [packet, name] : cases) {
        EXPECT_EQ(packetBookmarkPath(packet, dir.str()), dir / name) << packet;
    }
}

TEST_F(PacketStateTest, RestoreIndexesRebuildsTheIndexesAndClearsTheMarks) {
    const std::string downloadDir = dir / "dl.d";
    // Each AREAS line is a file prefix, an area name and a kind, separated by tabs; the second
    // area's message file is empty.
    writeFile(dir / "AREAS", "0000001\tcomp.test\tmn\n0000002\tempty\tmn\n");
    writeFile(dir / "0000001.MSG", "From a@b Mon Jan 1\nSubject: one\n\nbody\n"
                                   "From c@d Mon Jan 1\nSubject: two\n\nbody\n");
    writeFile(dir / "0000002.MSG", "");
    // The marks of the last reading, and more bytes than the packet owns.
    std::string oldMarks = std::string(FileSignature, fileSignatureSize) + "\x09\x03\x01\x07";
    writeFile(dir / "REMAKE.BKM", oldMarks);
    TPacketState state{4, 9, "/dl/OLD.ZIP"};
    areaList = new TAreaCollection(30, 100);

    // On success restoreIndexes returns 1 and frees areaList. It names the packet REMAKE in the
    // download directory, sets both indexes to 0 and points the global bookmarkPath at REMAKE.BKM,
    // with no report.
    EXPECT_EQ(restoreIndexes(dir.str(), downloadDir, state), 1);
    EXPECT_EQ(areaList, nullptr);
    EXPECT_EQ(state.packetName, downloadDir + "/REMAKE");
    EXPECT_EQ(state.areaIndex, 0);
    EXPECT_EQ(state.msgIndex, 0);
    EXPECT_EQ(bookmarkPath, dir / "REMAKE.BKM");
    // The first two bytes after the signature are now zero, while the last two stay as they were.
    EXPECT_EQ(readFile(dir / "REMAKE.BKM"),
              std::string(FileSignature, fileSignatureSize) + std::string(2, '\0') + "\x01\x07");
    EXPECT_TRUE(reporter.texts.empty());

    // KELVARA.DAT names the packet REMAKE, whose bookmark file is the one just written.
    TPacketState loaded;
    ASSERT_TRUE(loadPacketState(dir.str(), loaded));
    EXPECT_EQ(loaded.packetName, downloadDir + "/REMAKE");
    EXPECT_EQ(loaded.areaIndex, 0);
    // The titles carry message counts taken from the MSG files: two for comp.test and 0 for the
    // empty area, which also gets no index path.
    EXPECT_EQ(areasOf(areaList),
              (std::vector<Area>{{"    2 comp.test", dir / "0000001.MSG", dir / "0000001.idx"},
                                 {"    0 empty", dir / "0000002.MSG", ""}}));
    EXPECT_EQ(packetBookmarkPath(loaded.packetName, dir.str()), dir / "REMAKE.BKM");
}

TEST_F(PacketStateTest, RestoreIndexesWithoutAnAreaListFileKeepsThePreviousState) {
    const std::string before = head(1, 1, nameField("/dl/A.ZIP")) + "    1 a\n/m\n/i\n";
    writeFile(datPath, before);
    TPacketState state{1, 1, "/dl/A.ZIP"};
    // Without an AREAS file the result is -1, and the earlier KELVARA.DAT stays untouched.
    EXPECT_EQ(restoreIndexes(dir.str(), dir.str(), state), -1);
    EXPECT_EQ(areaList, nullptr);
    EXPECT_EQ(readFile(datPath), before);
    ASSERT_EQ(reporter.texts.size(), 1u);
    // rfind from position 0 checks only that the report starts with this text, whatever follows
    // the newline.
    EXPECT_EQ(reporter.texts[0].rfind("Unable to read " + (dir / "AREAS") + " file\n", 0), 0u)
        << reporter.texts[0];
}

} // namespace

namespace {

TEST(AreaKindTest, AnAreaListKindNamesMailOrNews) {
    // In this table an m in either case makes a kind mail, and so does lowercase "bn". "un", "Bn",
    // "bnn" and the empty kind are news.
    const std::pair<const char*, bool> cases[] = {
        {"un\n", false}, {"Bn\n", false},  {"mn\n", true},  {"Mn", true},
        {"bn\n", true},  {"bnn\n", false}, {"unm\n", true}, {"", false},
    };
    for (const auto& [kind, mail] : cases)
        EXPECT_EQ(kindIsMail(kind), mail) << kind;
}

TEST_F(PacketStateTest, LoadedAreasTakeTheirKindFromThePacketsAreaList) {
    const std::string work = dir.str();
    // "Bnm" counts as mail through its m.
    writeFile(dir / "AREAS", "0000001\tcomp.misc\tun\n0000002\tEmail\tbn\n0000003\tlist\tBnm\n");
    areaList = new TAreaCollection(30, 100);
    // The packet's files as the indexer named them, in another letter case than the list.
    for (const char* prefix : {"0000001", "0000002", "0000003", "0000004"})
        areaList->insert(new TAreaEntry("    1 x", work + "/" + prefix + ".MSG", ""));
    // Loading looks each area up in the AREAS file by the prefix of its message path.
    ASSERT_TRUE(savePacketState(work, TPacketState{0, 0, "/dl/P.ZIP"}));
    freeAreaList();

    TPacketState loaded;
    ASSERT_TRUE(loadPacketState(work, loaded));
    std::vector<bool> mail;
    for (ccIndex i = 0; i < areaList->getCount(); ++i)
        mail.push_back(areaList->entry(i)->mail);
    // The fourth area is not in the list: news, as before.
    EXPECT_EQ(mail, (std::vector<bool>{false, true, true, false}));
}

} // namespace
