// The entries of ZIP archives made by the real zip: names and kinds as unpacking would make
// them, archives with data in front or a comment behind, and bytes that are no archive.
#include "sys/ZipDirectory.h"
#include "sys/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Reads the whole file as bytes; the second iterator is the default-constructed end-of-stream
// iterator.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct ZipDirectoryTest : ::testing::Test {
    // The "in" tree holds a plain file, a subdirectory with a file, and a symlink to a directory.
    // AREAS is 17 bytes, a size checked later.
    void SetUp() override {
        char name[] = "/tmp/kvzipXXXXXX";
        dir = mkdtemp(name);
        fs::create_directories(dir / "in" / "sub");
        std::ofstream(dir / "in" / "AREAS") << "0000001\tgroup\tun\n";
        std::ofstream(dir / "in" / "sub" / "deep.txt") << "deep";
        fs::create_directory_symlink("/tmp", dir / "in" / "link");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Zips the names of the "in" directory (zip -y keeps links as links).
    fs::path zip(const std::vector<std::string>& names) {
        fs::path archive = dir / "test.zip";
        std::vector<std::string> argv{"zip", "-q", "-y", archive.string()};
        argv.insert(argv.end(), names.begin(), names.end());
        // The names are relative to the "in" directory handed to runChild, and zip must exit with
        // status 0.
        EXPECT_EQ(runChild(argv, (dir / "in").string()), 0);
        return archive;
    }
    fs::path dir;
};

TEST_F(ZipDirectoryTest, ListsNamesAndKinds) {
    // The subdirectory is listed as "sub/" with a trailing slash. The link is listed as a symlink,
    // not as the directory it points to.
    fs::path archive = zip({"AREAS", "sub", "sub/deep.txt", "link"});
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(readZipDirectory(archive.string(), entries));
    std::vector<std::pair<std::string, ZipEntry::Kind>> got;
    for (const auto& e : entries)
        got.emplace_back(e.name, e.kind);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, ZipEntry::Kind>>{
                       {"AREAS", ZipEntry::regular},
                       {"sub/", ZipEntry::directory},
                       {"sub/deep.txt", ZipEntry::regular},
                       {"link", ZipEntry::symlink}}));
}

TEST_F(ZipDirectoryTest, TellsTheSizeUnpackedAlsoFromAZip64Field) {
    std::ofstream(dir / "in" / "big") << std::string(5000, 'x');
    for (bool zip64 : {false, true}) {
        fs::path archive = dir / (zip64 ? "64.zip" : "32.zip");
        std::vector<std::string> argv{"zip", "-q", archive.string(), "big", "AREAS"};
        if (zip64) argv.insert(argv.begin() + 1, "-fz"); // sizes in the ZIP64 field only
        ASSERT_EQ(runChild(argv, (dir / "in").string()), 0);
        std::vector<ZipEntry> entries;
        ASSERT_TRUE(readZipDirectory(archive.string(), entries));
        ASSERT_EQ(entries.size(), 2u);
        // The 5000 bytes of "big" and the 17 bytes of AREAS must be reported alike, whether the
        // sizes sit in the ordinary fields or only in the ZIP64 field.
        EXPECT_EQ(entries[0].size, 5000u) << zip64;
        EXPECT_EQ(entries[1].size, 17u) << zip64;
    }
}

TEST_F(ZipDirectoryTest, FindsTheDirectoryPastDataInFrontAndACommentBehind) {
    std::string zipped = slurp(zip({"AREAS"}));
    // The end record's comment length (its last two bytes) made to cover an appended comment.
    std::string commented =
        zipped.substr(0, zipped.size() - 2) + std::string("\x05\x00", 2) + "hello";
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"plain", zipped, true},
        {"data in front", std::string(1000, 'x') + zipped, true},
        {"a comment behind", commented, true},
        {"cut before its end", zipped.substr(0, zipped.size() - 1), false},
        {"the directory cut off", zipped.substr(zipped.size() - 30), false},
        {"no archive", "this is a text file\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        std::vector<ZipEntry> entries;
        // readZipDirectory also takes the archive's bytes directly as a string_view.
        EXPECT_EQ(readZipDirectory(std::string_view(c.bytes), entries), c.ok) << c.what;
        // A failed read leaves the entry list empty.
        EXPECT_EQ(entries.size(), c.ok ? 1u : 0u) << c.what;
        // The same through a file.
        fs::path p = dir / "case.zip";
        std::ofstream(p, std::ios::binary) << c.bytes;
        EXPECT_EQ(readZipDirectory(p.string(), entries), c.ok) << c.what;
        if (!c.ok) {
            // A read that fails because of the bytes themselves leaves errno at 0, which tells it
            // apart from a file that cannot be read at all.
            EXPECT_EQ(errno, 0) << c.what;
        }
    }
}

TEST_F(ZipDirectoryTest, AFileThatCannotBeReadSetsErrno) {
    std::vector<ZipEntry> entries;
    EXPECT_FALSE(readZipDirectory((dir / "none.zip").string(), entries));
    // A missing file gives ENOENT, and a directory given as the archive gives EISDIR.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(readZipDirectory(dir.string(), entries));
    EXPECT_EQ(errno, EISDIR);
}
} // namespace
