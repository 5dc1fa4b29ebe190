// The folder list: numbering of new folders, renaming, and deleting a folder with or without
// saving it to a text file first.
#include "reading/FolderList.h"

#include "tests/reading/ReadingFixture.h"

#include "frame/PickViewer.h"
#include "frame/PickWindow.h"
#include "ui/Keys.h"
#include "ui/MsgBox.h"

#include <filesystem>
#include <iterator>

using namespace readingtest;
using namespace std::string_literals;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string, because the stream fails
// and the iterator range is empty.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct FolderListTest : ScreenTest {
    // The AREAS file holds one line per folder: a seven-digit number, a tab, the name, a tab and a
    // kind field, as the expected strings show.
    std::string areas = dir + "/AREAS";
    // Clears the driver's idle hook so that stages set by one test cannot run in the next.
    ~FolderListTest() override { d.onEmpty = nullptr; }
};

// Each case writes AREAS, inserts one name and compares the saved file. With 0, 2 and 3 taken, B
// gets 0000001, the lowest free number, and sits at position 1 between A and C. Lines with an
// empty or negative number, with no tabs, or with a number an earlier line already holds (00 is 0
// again) are left out of the saved file and take no number.
TEST_F(FolderListTest, ANewFolderTakesTheLowestFreeNumberAndANameFindsItsFolder) {
    const struct {
        const char* what;
        std::string before;
        std::string name;
        int position;
        std::string after;
    } cases[] = {
        {"the first folder", "", "Linux", 0, "0000000\tLinux\tBn\n"},
        {"the second", "0000000\tLinux\tBn\n", "Jokes", 1,
         "0000000\tLinux\tBn\n0000001\tJokes\tBn\n"},
        {"a freed number is used again", "0000000\tA\tBn\n0000002\tC\tBn\n0000003\tD\tBn\n", "B", 1,
         "0000000\tA\tBn\n0000001\tB\tBn\n0000002\tC\tBn\n0000003\tD\tBn\n"},
        {"the same name is the same folder", "0000000\tLinux\tBn\n0000001\tJokes\tBn\n", "Jokes", 1,
         "0000000\tLinux\tBn\n0000001\tJokes\tBn\n"},
        {"another letter case is another folder", "0000000\tLinux\tBn\n", "linux", 1,
         "0000000\tLinux\tBn\n0000001\tlinux\tBn\n"},
        {"a list out of order still gets a number of its own", "0000001\tB\tBn\n0000000\tA\tBn\n",
         "C", 2, "0000001\tB\tBn\n0000000\tA\tBn\n0000002\tC\tBn\n"},
        {"a tab in the name is a blank", "", "a\tb", 0, "0000000\ta b\tBn\n"},
        {"a damaged line is no folder", "\tX\tBn\n-000001\tY\tBn\nZ\n0000000\tLinux\tBn\n", "Jokes",
         1, "0000000\tLinux\tBn\n0000001\tJokes\tBn\n"},
        {"a number taken by an earlier line is no folder", "0000000\tLinux\tBn\n00\tDup\tBn\n",
         "Jokes", 1, "0000000\tLinux\tBn\n0000001\tJokes\tBn\n"},
    };
    // SCOPED_TRACE tags every failure with the case description, because the cases share one loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(areas, c.before);
        // A fresh list per case reads the AREAS file just written, so nothing carries over between
        // cases.
        TFolderList list(dir);
        EXPECT_EQ(list.insertText(c.name), c.position);
        // The check is made on the saved file, so it covers the written form too; for example, a
        // tab inside a name comes out as a blank.
        ASSERT_TRUE(list.saveList());
        EXPECT_EQ(readAll(areas), c.after);
    }
}

// Renaming folder 1 changes only its name field. Its number and its kind bn (a lower-case b,
// unlike the first line) stay, and the message file named after the number is still found through
// folderPath.
TEST_F(FolderListTest, RenamingKeepsTheNumberKindAndMessages) {
    writeFile(areas, "0000000\tLinux\tBn\n0000001\tJokes\tbn\n");
    writeFile(dir + "/0000001.MSG", "messages");
    TFolderList list(dir);
    list.replaceText(1, "Humour");
    ASSERT_TRUE(list.saveList());
    EXPECT_EQ(readAll(areas), "0000000\tLinux\tBn\n0000001\tHumour\tbn\n");
    EXPECT_EQ(list.itemText(1), "Humour");
    EXPECT_EQ(readAll(list.folderPath(1)), "messages");
}

TEST_F(FolderListTest, DeletingAFolder) {
    // The s literal keeps the three zero bytes in the string, so the append below must copy binary
    // content byte for byte.
    const std::string folder = "\0\0\0\x05Hello"s;
    const struct {
        const char* what;
        std::string lines;
        // The driver runs these stages in order, each once the event queue is empty: the first
        // answers the save question, the second answers the file dialog.
        std::vector<Stage> answers;
        bool kept;
        std::string textFile; // what the chosen text file holds afterwards
    } cases[] = {
        {"No: the folder and its file go",
         "0000000\tLinux\tBn\n0000001\tJokes\tBn\n",
         {[](THeadlessDriver& drv) { drv.postKey(keyCodeOfChar('n')); }},
         false,
         "old\x1a"},
        {"No on the last folder: no line is left",
         "0000001\tJokes\tBn\n",
         {[](THeadlessDriver& drv) { drv.postKey(keyCodeOfChar('n')); }},
         false,
         "old\x1a"},
        {"Esc on the question: the folder stays",
         "0000000\tLinux\tBn\n0000001\tJokes\tBn\n",
         {[](THeadlessDriver& drv) { drv.postKey(kbEsc); }},
         true,
         "old\x1a"},
        {"Yes, then Cancel in the file dialog: the folder stays",
         "0000000\tLinux\tBn\n0000001\tJokes\tBn\n",
         {[](THeadlessDriver& drv) { drv.postKey(keyCodeOfChar('y')); },
          [](THeadlessDriver& drv) { drv.postKey(kbEsc); }},
         true,
         "old\x1a"},
        {"Yes, then a file: the folder is added to it, its Ctrl-Z dropped",
         "0000000\tLinux\tBn\n0000001\tJokes\tBn\n",
         {[](THeadlessDriver& drv) { drv.postKey(keyCodeOfChar('y')); },
          [this](THeadlessDriver& drv) {
              // Types the path into the file dialog's input line, and Enter accepts it.
              drv.postText(dir + "/keep.txt");
              drv.postKey(kbEnter);
          }},
         false,
         "old" + folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(areas, c.lines);
        // The message file and keep.txt are written afresh each pass, so one case's deletion or
        // append cannot affect the next.
        writeFile(dir + "/0000001.MSG", folder);
        // keep.txt ends in Ctrl-Z (0x1a); the expected "old" + folder shows that this trailing
        // byte is dropped before the folder is appended.
        writeFile(dir + "/keep.txt", "old\x1a");
        TFolderList list(dir);
        // findName gives the folder's index, or a negative value once it is gone, which the kept
        // check below relies on.
        const ccIndex jokes = list.findName("Jokes");
        d.stages(c.answers);
        list.deleteItem(jokes);
        ASSERT_TRUE(list.saveList());
        EXPECT_EQ(list.findName("Jokes") >= 0, c.kept);
        EXPECT_EQ(std::filesystem::exists(dir + "/0000001.MSG"), c.kept);
        std::string expected = c.lines;
        // When the folder is deleted, everything from the Jokes line on is cut. This works because
        // Jokes is last in every case, and it leaves an empty file when Jokes was the only folder.
        if (!c.kept) expected.erase(expected.find("0000001"));
        EXPECT_EQ(readAll(areas), expected);
        EXPECT_EQ(readAll(dir + "/keep.txt"), c.textFile);
    }
}

} // namespace
