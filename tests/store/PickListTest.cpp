/*
 * Tests the pick list store: a file that starts with the program's signature and then holds one
 * entry per line. A list reads that file whole when it is built from a path, and saveList writes
 * it back. The fixture installs an 80 by 25 headless screen and sends store failures to message
 * boxes. Whenever the driver runs out of input, it copies the text inside the box's double bars
 * into messages and presses Enter, so a test can count and read every box. Further cases cover the
 * four-line records of the group list and how pickListPath names a file.
 */
#include "store/PickList.h"

#include "frame/StoreConnection.h"
#include "store/FileSignature.h"
#include "store/StoreReporter.h"
#include "tests/app/AppFixture.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The signature as a string, so a case can build a file by appending lines to it or cut it short
// with substr.
const std::string kSignature(FileSignature, fileSignatureSize);

struct PickListTest : ::testing::Test {
    // The driver is installed before the application member is built, because members are
    // initialised in declaration order; boxText scans the 80 by 25 screen row by row.
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    fs::path dir = apptest::makeScratchDir();
    // Each test has its own scratch directory, removed in the destructor, so no file carries over
    // to the next test.
    std::string path = (dir / "KELVARA.PL1").string();
    // What message boxes showed, inside their frames with blanks removed; one entry per box.
    std::vector<std::string> messages;

    PickListTest() {
        // The list's failures reach the user as message boxes.
        connectStoreReporter();
        // Every message box is read and closed with Enter.
        d.onEmpty = [this](THeadlessDriver& drv) {
            messages.push_back(boxText(drv));
            drv.postKey(kbEnter);
        };
    }
    ~PickListTest() override {
        // The reporter and the callback are cleared before the members go, so nothing is left
        // pointing into a destroyed fixture.
        setStoreReporter(nullptr);
        d.onEmpty = nullptr;
        fs::remove_all(dir);
    }

    // On each row, takes the text between the first and last double bar and drops spaces, so the
    // wrapped lines of one box join into one string; a row with one bar or none is skipped.
    static std::string boxText(THeadlessDriver& drv) {
        const std::string bar = "\u2551";
        std::string out;
        for (int y = 0; y < drv.size().y; ++y) {
            std::string row = drv.rowText(y);
            size_t a = row.find(bar), b = row.rfind(bar);
            if (a == std::string::npos || a == b) continue;
            // The bar is several bytes in UTF-8, so the inner text starts bar.size() bytes after a
            // and is b - a - bar.size() bytes long.
            for (char c : row.substr(a + bar.size(), b - a - bar.size()))
                if (c != ' ') out += c;
        }
        return out;
    }
    // Strips spaces and line feeds from an expected message, so it compares with boxText output,
    // which has lost both the wrapping and the blanks.
    static std::string squeeze(const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ' && c != '\n') out += c;
        return out;
    }

    void writeFile(const std::string& bytes) const { apptest::writeFile(path, bytes); }
    std::string readFile() const { return apptest::readFile(path); }
    // Lists the entries in index order through itemText, so a whole list is checked with one
    // EXPECT_EQ.
    static std::vector<std::string> texts(TPickList& list) {
        std::vector<std::string> out;
        for (ccIndex i = 0; i < list.getCount(); ++i)
            out.push_back(list.itemText(i));
        return out;
    }
};

using Texts = std::vector<std::string>;

// The inner scope destroys the list before the file is read. An empty entry is saved as an empty
// line rather than skipped, and an entry with an inner space stays one line.
TEST_F(PickListTest, SavesSignatureThenOneLinePerEntryAndReadsItBack) {
    {
        TPickList list(path);
        for (const char* s : {"alpha", "", "beta gamma"})
            list.insertText(s);
        EXPECT_TRUE(list.saveList());
    }
    EXPECT_EQ(readFile(), kSignature + "alpha\n\nbeta gamma\n");
    TPickList again(path);
    EXPECT_EQ(texts(again), (Texts{"alpha", "", "beta gamma"}));
    EXPECT_TRUE(messages.empty());
}

// Each file is read, saved and read again, and both reads must give the same entries, so a
// character lost or a line split shows in either.
TEST_F(PickListTest, ReadsEveryLineWhole) {
    const std::string long254(254, 'x');
    const std::string long300 = std::string(150, 'y') + std::string(150, 'z');
    struct Case {
        const char* name;
        std::string file;
        Texts expected;
    };
    const Case cases[] = {
        {"another version number", "Kelvara Offline Reader Version 2.17one\ntwo\n", {"one", "two"}},
        {"a final line without a line feed keeps its last character",
         kSignature + "one\ntwo",
         {"one", "two"}},
        {"a line that fills the old buffer stays one entry",
         kSignature + long254 + "\n",
         {long254}},
        {"a longer line is not split", kSignature + long300 + "\nnext\n", {long300, "next"}},
        {"nothing after the signature", kSignature, {}},
        {"a signature cut after the compared part", kSignature.substr(0, 31), {}},
        {"a lone line feed is an empty entry", kSignature + "\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.file);
        TPickList list(path);
        EXPECT_EQ(texts(list), c.expected);
        // Written back, the file reads the same again: no entry gains or loses anything.
        ASSERT_TRUE(list.saveList());
        TPickList again(path);
        EXPECT_EQ(texts(again), c.expected);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PickListTest, ForeignFileGivesTheMessageAndAnEmptyList) {
    // Keeps the first 30 bytes and puts X where the 31st was, so the mismatch falls inside the
    // compared part.
    const std::string wrongInCompared = kSignature.substr(0, 30) + "X1.00";
    for (const std::string& file :
         {wrongInCompared + "one\n", std::string("Kelvara"), std::string("\n\n\n")}) {
        SCOPED_TRACE(file);
        messages.clear();
        writeFile(file);
        TPickList list(path);
        EXPECT_EQ(list.getCount(), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(squeeze(
                      path + " file is corrupt or incompatible Re-enter data into picklist")),
                  std::string::npos)
            << messages[0];
    }
}

// A missing file is no error, and building the list does not create it.
TEST_F(PickListTest, MissingFileGivesAnEmptyListSilently) {
    TPickList list(path);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(fs::exists(path));
}

// The message for a missing directory ends with the system's text for it; the one for a path that
// names a directory does not. In both cases the entry stays in memory and the directory is left as
// it was.
TEST_F(PickListTest, SaveFailuresAreReported) {
    fs::create_directory(dir / "adir");
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"the directory is missing", (dir / "nowhere" / "KELVARA.PL1").string(),
         "Couldn't save to %s\nNo such file or directory"},
        {"the name is a directory", (dir / "adir").string(), "Unable to write to %s\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        TPickList list(c.path);
        list.insertText("entry");
        EXPECT_FALSE(list.saveList());
        ASSERT_EQ(messages.size(), 1u);
        std::string expected = c.message;
        // The case's path takes the place of %s before squeezing, the same way it shows in the
        // box.
        expected.replace(expected.find("%s"), 2, c.path);
        EXPECT_NE(messages[0].find(squeeze(expected)), std::string::npos) << messages[0];
        EXPECT_EQ(list.itemText(0), "entry"); // the change stays in memory
    }
    EXPECT_TRUE(fs::is_directory(dir / "adir"));
}

// Each group entry takes four lines: the name and three more, and only the name is listed.
// alt.test has just y1 before the end, keeps it, and is padded with two empty lines on save. The
// renamed entry loses x1 to x3, and the new one is written with three empty lines.
TEST_F(PickListTest, GroupListKeepsFourLinesPerEntry) {
    writeFile(kSignature + "comp.lang.c\nx1\nx2\nx3\nalt.test\ny1\n");
    {
        TGroupPickList list(path);
        // The record cut short by the end of the file keeps what it has.
        EXPECT_EQ(texts(list), (Texts{"comp.lang.c", "alt.test"}));
        list.insertText("news.answers");
        list.replaceText(0, "comp.lang.c++");
        ASSERT_TRUE(list.saveList());
    }
    EXPECT_EQ(readFile(), kSignature + "comp.lang.c++\n\n\n\n"
                                       "alt.test\ny1\n\n\n"
                                       "news.answers\n\n\n\n");
}

// The number follows KELVARA.PL, a slash is added only when the directory lacks one, and an empty
// directory gives the bare name.
TEST_F(PickListTest, PathsInTheWorkDirectory) {
    struct Case {
        std::string workDir;
        int k;
        std::string expected;
    };
    const Case cases[] = {
        {"", 1, "KELVARA.PL1"},
        {"/var/kelvara", 4, "/var/kelvara/KELVARA.PL4"},
        {"/var/kelvara/", 7, "/var/kelvara/KELVARA.PL7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickListPath(c.workDir, c.k), c.expected) << c.workDir;

    // A file copied from DOS with a lower-case name is the one used.
    std::ofstream(dir / "kelvara.pl2") << kSignature;
    EXPECT_EQ(pickListPath(dir.string(), 2), (dir / "kelvara.pl2").string());
    EXPECT_EQ(pickListPath(dir.string(), 3), (dir / "KELVARA.PL3").string());
}

} // namespace
