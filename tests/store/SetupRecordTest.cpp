/*
 * Tests the 674-byte setup file: a signature, a palette length byte and 143 entries, two 16-bit
 * indices, five 80-byte paths, two 41-byte quote formats, three quote characters and three 16-bit
 * options, all little-endian. saveSetup and loadSetup work through the fixture's store, which
 * bundles the path, record, palette and indices. readSetupBytes and setupFileBytes convert without
 * touching a file. Failures go to the RecordingReporter, whose last text the tests compare word
 * for word.
 */
#include "store/SetupRecord.h"

#include "frame/ReaderPalette.h"
#include "store/FileSignature.h"
#include "tests/app/AppFixture.h"
#include "tests/store/StoreTestSupport.h"

#include "ui/Palette.h"
#include "ui/Program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using apptest::field;
using apptest::readFile;
using apptest::writeFile;

struct SetupRecordTest : apptest::SetupStoreTest {
    // Every failure is reported through the store's reporter, in the box's exact words.
    storetest::RecordingReporter reports;
    // The last report, or an empty string when none came.
    std::string shown() const { return reports.texts.empty() ? "" : reports.texts.back(); }
};

// With no file, loadSetup writes the defaults and sets both indices to zero, though they started
// at 7 and 9; threading style 2 is the bytes 2, 0 at the end.
TEST_F(SetupRecordTest, FreshStartWritesTheDefaultsIn674Bytes) {
    area = 7;
    msg = 9;
    EXPECT_FALSE(loadSetup(store)); // no message box: the headless driver would abort

    std::string file = readFile(path);
    ASSERT_EQ(file.size(), 674u);
    EXPECT_EQ(file.substr(0, 35), "Kelvara Offline Reader Version 1.00");
    // The byte at offset 35 gives the number of palette entries that follow.
    EXPECT_EQ(static_cast<uint8_t>(file[35]), 143);
    EXPECT_EQ(file.substr(36, 143), readerPalette(apColor).bytes());
    EXPECT_EQ(file.substr(179, 4), std::string(4, '\0')) << "areaIndex and msgIndex";
    EXPECT_EQ(file.substr(183, 400), std::string(400, '\0')) << "empty paths";
    EXPECT_EQ(file.substr(583, 41), field("In %M, %F wrote:", 41));
    EXPECT_EQ(file.substr(624, 41), field("On %D in %G you wrote:", 41));
    EXPECT_EQ(file.substr(665, 3), field(":_", 3));
    EXPECT_EQ(file.substr(668, 6), std::string("\0\0\0\0\2\0", 6));
    EXPECT_EQ(area, 0);
    EXPECT_EQ(msg, 0);
    EXPECT_EQ(rec.options.threadingStyle, 2);
}

// Each number has two different bytes, so a swapped order would show: area 0x0102 is stored 02 01,
// and threading style -2 is stored FE FF.
TEST_F(SetupRecordTest, EveryFieldHasItsPlaceLittleEndianAndReadsBack) {
    std::strcpy(rec.paths.downloadDir, "dl");
    std::strcpy(rec.paths.uploadDir, "up");
    std::strcpy(rec.paths.workDir, "work");
    std::strcpy(rec.paths.foldersDir, "folders");
    std::strcpy(rec.paths.editorPath, "/usr/bin/vi");
    std::strcpy(rec.options.newsQuoteFormat, "%N:");
    std::strcpy(rec.options.mailQuoteFormat, "%A!");
    std::strcpy(rec.options.quoteChars, ">_");
    rec.options.quoteInitials = 1;
    rec.options.readingStyle = 0x0201;
    rec.options.threadingStyle = -2;
    area = 0x0102;
    msg = 0x7F03;
    // Entries are numbered from 1 at offset 36, so entry 143 sits at 36 + 142 = 178.
    palette.set(143, 0x4F);
    ASSERT_TRUE(saveSetup(store));

    std::string file = readFile(path);
    ASSERT_EQ(file.size(), 674u);
    struct Place {
        size_t offset;
        std::string bytes;
    };
    const Place places[] = {
        {178, "\x4F"},
        {179, "\x02\x01\x03\x7F"},
        {183, field("dl", 80)},
        {263, field("up", 80)},
        {343, field("work", 80)},
        {423, field("folders", 80)},
        {503, field("/usr/bin/vi", 80)},
        {583, field("%N:", 41)},
        {624, field("%A!", 41)},
        {665, field(">_", 3)},
        {668, std::string("\x01\x00\x01\x02\xFE\xFF", 6)},
    };
    for (const auto& p : places)
        EXPECT_EQ(file.substr(p.offset, p.bytes.size()), p.bytes) << "offset " << p.offset;

    // The load goes into a separate record, palette and indices, so every value checked comes from
    // the file and not from the fixture.
    SetupRecord back{};
    TPalette backPalette = readerPalette(apColor);
    int16_t backArea = 0, backMsg = 0;
    EXPECT_TRUE(loadSetup({path, back, backPalette, backArea, backMsg}));
    EXPECT_EQ(std::memcmp(&back.paths, &rec.paths, sizeof rec.paths), 0);
    EXPECT_STREQ(back.options.quoteChars, ">_");
    EXPECT_EQ(back.options.readingStyle, 0x0201);
    EXPECT_EQ(back.options.threadingStyle, -2);
    EXPECT_EQ(backArea, 0x0102);
    EXPECT_EQ(backMsg, 0x7F03);
    EXPECT_EQ(backPalette[143], 0x4F);
}

// A file is accepted when its first 31 bytes match the signature, whatever follows, even nothing,
// and fields the file lacks keep their memory values. A shorter or differing file is reported, and
// defaults are written over it, keeping the in-memory paths.
TEST_F(SetupRecordTest, OnlyTheFirst31SignatureBytesDecide) {
    SetupRecord stored{};
    std::strcpy(stored.paths.workDir, "stored");
    const std::string good = setupFileBytes(stored, palette, 0, 0);
    auto changed = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
        const char* workDir; // after the load
    };
    const Case cases[] = {
        {"another version number", good.substr(0, 31) + "2.17" + good.substr(35), true, "stored"},
        {"the last version digit", changed(34, '9'), true, "stored"},
        {"nothing after the compared bytes", good.substr(0, 31), true, "mine"},
        {"empty", "", false, "mine"},
        {"30 bytes", good.substr(0, 30), false, "mine"},
        {"first byte differs", changed(0, 'k'), false, "mine"},
        {"31st byte differs", changed(30, 'v'), false, "mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset leaves quoteChars empty, so ":_" after a rejection shows the default options
        // were applied.
        rec = SetupRecord{};
        std::strcpy(rec.paths.workDir, "mine");
        writeFile(path, c.bytes);
        reports.texts.clear();

        EXPECT_EQ(loadSetup(store), c.accepted);
        EXPECT_STREQ(rec.paths.workDir, c.workDir);
        if (c.accepted) {
            EXPECT_EQ(readFile(path), c.bytes) << "an accepted file is not rewritten";
            continue;
        }
        EXPECT_EQ(shown(), path + " setup file is corrupt or incompatible, Re-enter the setup "
                                  "information in the setup menu");
        // The defaults were written over it; the paths stay as they were in memory.
        std::string file = readFile(path);
        ASSERT_EQ(file.size(), 674u);
        EXPECT_TRUE(signatureMatches(file.data(), file.size()));
        EXPECT_EQ(file.substr(343, 80), field("mine", 80));
        EXPECT_EQ(file.substr(583, 41), field("In %M, %F wrote:", 41));
        EXPECT_STREQ(rec.options.quoteChars, ":_");
    }
}

// Reading stops where the bytes end, and everything past that point keeps its value, even inside a
// field. At 180 bytes only the low byte 0x22 of the area index is read, giving 0x3322.
TEST_F(SetupRecordTest, AFileCutShortKeepsWhatItDoesNotReach) {
    SetupRecord inFile{};
    std::strcpy(inFile.paths.downloadDir, "FILE-DL");
    std::strcpy(inFile.paths.uploadDir, "FILE-UP");
    inFile.options.readingStyle = 1;
    const TPalette filePalette(std::string(143, '\x11'));
    const std::string full = setupFileBytes(inFile, filePalette, 0x2222, 0x4444);

    struct Case {
        size_t length;
        uint8_t entry10, entry11;
        int16_t area;
        const char *downloadDir, *uploadDir;
        int16_t readingStyle;
    };
    // At 46 bytes the palette has offsets 36 to 45, entries 1 to 10, so entry 10 comes from the
    // file and entry 11 stays 0x55.
    const Case cases[] = {
        {35, 0x55, 0x55, 0x3333, "mem-dl", "mem-up", 0},
        {36, 0x55, 0x55, 0x3333, "mem-dl", "mem-up", 0},
        {46, 0x11, 0x55, 0x3333, "mem-dl", "mem-up", 0},
        {180, 0x11, 0x11, 0x3322, "mem-dl", "mem-up", 0},  // the low byte of areaIndex
        {266, 0x11, 0x11, 0x2222, "FILE-DL", "FIL-up", 0}, // three bytes of uploadDir
        {673, 0x11, 0x11, 0x2222, "FILE-DL", "FILE-UP", 1},
        {674, 0x11, 0x11, 0x2222, "FILE-DL", "FILE-UP", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        SetupRecord mem{};
        std::strcpy(mem.paths.downloadDir, "mem-dl");
        std::strcpy(mem.paths.uploadDir, "mem-up");
        TPalette pal(std::string(143, '\x55'));
        int16_t a = 0x3333, m = 0x3333;
        ASSERT_EQ(readSetupBytes(std::string_view(full).substr(0, c.length), mem, pal, a, m),
                  SetupReadResult::accepted);
        EXPECT_EQ(pal[10], c.entry10);
        EXPECT_EQ(pal[11], c.entry11);
        EXPECT_EQ(a, c.area);
        EXPECT_STREQ(mem.paths.downloadDir, c.downloadDir);
        EXPECT_STREQ(mem.paths.uploadDir, c.uploadDir);
        EXPECT_EQ(mem.options.readingStyle, c.readingStyle);
    }
}

// The length byte only limits how many entries are taken. The palette keeps 143 entries, and the
// fields are read after as many bytes as the palette in use has, even when the byte says 0 or 255.
TEST_F(SetupRecordTest, ThePaletteKeepsItsSizeWhateverTheLengthByte) {
    SetupRecord inFile{};
    std::strcpy(inFile.paths.workDir, "FILE-WORK");
    std::string file = setupFileBytes(inFile, TPalette(std::string(143, '\x11')), 0, 0);

    struct Case {
        uint8_t lengthByte;
        int taken; // entries of the 143 taken from the file
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{143, 143}, Case{255, 143}}) {
        SCOPED_TRACE(int(c.lengthByte));
        file[35] = static_cast<char>(c.lengthByte);
        SetupRecord mem{};
        TPalette pal(std::string(143, '\x55'));
        int16_t a = 0, m = 0;
        readSetupBytes(file, mem, pal, a, m);
        ASSERT_EQ(pal.size(), 143);
        for (int i = 1; i <= 143; ++i)
            ASSERT_EQ(pal[i], i <= c.taken ? 0x11 : 0x55) << "entry " << i;
        EXPECT_STREQ(mem.paths.workDir, "FILE-WORK") << "the fields follow the palette in use";
    }

    // Palettes of other sizes are never read or written beyond their ends.
    for (int size : {0, 10, 300}) {
        SCOPED_TRACE(size);
        SetupRecord mem{};
        TPalette pal(std::string(size, '\x55'));
        int16_t a = 0, m = 0;
        readSetupBytes(file, mem, pal, a, m);
        EXPECT_EQ(pal.size(), size);
        std::string written = setupFileBytes(mem, pal, a, m);
        EXPECT_EQ(written.size(), 35 + 1 + std::min(size, 255) + 4 + 400 + 91u);
    }
}

// A path filling all 80 bytes comes back with its last byte made a terminator, and bytes after a
// NUL are cleared, so each field is one string followed by zeros.
TEST_F(SetupRecordTest, TextFieldsComeBackTerminatedAndClean) {
    std::string file = setupFileBytes(SetupRecord{}, palette, 0, 0);
    file.replace(183, 80, std::string(80, 'x'));  // downloadDir without a terminator
    file.replace(665, 3, std::string("_\0Z", 3)); // quoteChars with a byte after the NUL
    readSetupBytes(file, rec, palette, area, msg);
    EXPECT_EQ(std::string(rec.paths.downloadDir, 80), std::string(79, 'x') + '\0');
    EXPECT_EQ(std::string(rec.options.quoteChars, 3), std::string("_\0\0", 3));
}

// The report gives the path, then the system text for ENOENT on the next line, and no file is left
// behind.
TEST_F(SetupRecordTest, AFailedSaveIsReported) {
    store.path = dir + "/missing/K.CFG";
    EXPECT_FALSE(saveSetup(store));
    EXPECT_EQ(shown(), "Couldn't save to " + store.path + "\n" + std::strerror(ENOENT));
    EXPECT_FALSE(fs::exists(store.path));
}

} // namespace
