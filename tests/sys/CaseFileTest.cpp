#include "sys/CaseFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/casefileXXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const {
        std::ofstream(path + "/" + name) << name;
        return path + "/" + name;
    }
};
} // namespace

TEST(CaseFileTest, FindsTheNameInAnyCase) {
    TempDir t;
    t.file("0000001.MSG");
    t.file("AREAS");
    t.file("remake.bkm");
    t.file("REMAKE.BKM"); // two matches: the exact name wins
    struct Case {
        const char* asked;
        const char* found;
    } cases[] = {
        {"0000001.msg", "0000001.MSG"},
        {"0000001.MSG", "0000001.MSG"},
        {"areas", "AREAS"},
        {"Areas", "AREAS"},
        {"remake.bkm", "remake.bkm"},
        {"REMAKE.BKM", "REMAKE.BKM"},
        {"Remake.Bkm", "REMAKE.BKM"},   // first in byte order
        {"0000002.msg", "0000002.msg"}, // missing: the name as given
        {"0000001.ms", "0000001.ms"},   // a prefix does not match
    };
    // One reading of the directory gives the same answers as a reading per name.
    NoCaseDirectory once(t.path);
    for (const Case& c : cases) {
        EXPECT_EQ(findFileNoCase(t.path + "/" + c.asked), t.path + "/" + c.found) << c.asked;
        EXPECT_EQ(once.find(c.asked), t.path + "/" + c.found) << c.asked;
        EXPECT_EQ(once.findPath(t.path + "/" + c.asked), t.path + "/" + c.found) << c.asked;
    }
    // A name cut short at a NUL byte is not the file before the NUL.
    EXPECT_EQ(findFileNoCase(t.path + "/AREAS" + std::string(1, '\0') + "x"),
              t.path + "/AREAS" + std::string(1, '\0') + "x");
}

TEST(CaseFileTest, ADirectoryReadOnceSeesExactNamesMadeLaterButNotOtherCases) {
    TempDir t;
    t.file("0000001.MSG");
    NoCaseDirectory once(t.path);
    EXPECT_EQ(once.find("0000001.msg"), t.path + "/0000001.MSG"); // the directory is read here
    t.file("0000002.MSG");
    t.file("0000003.idx");
    EXPECT_EQ(once.find("0000003.idx"), t.path + "/0000003.idx");
    EXPECT_EQ(once.find("0000002.msg"), t.path + "/0000002.msg"); // not read again
    EXPECT_EQ(findFileNoCase(t.path + "/0000002.msg"), t.path + "/0000002.MSG");
}

TEST(CaseFileTest, DirectoryIsTakenExactlyAndBareNamesUseTheCurrentDirectory) {
    TempDir t;
    t.file("AREAS");
    std::string upperDir = t.path;
    for (char& c : upperDir)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(findFileNoCase(upperDir + "/areas"), upperDir + "/areas");

    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(t.path.c_str()), 0);
    std::string found = findFileNoCase("areas");
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(found, "AREAS");
    EXPECT_EQ(findFileNoCase(""), "");
}
