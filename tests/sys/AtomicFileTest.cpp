#include "sys/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct AtomicFileTest : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("atomic-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AtomicFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
    fs::path p = dir / "KELVARA.CFG";
    { std::ofstream(p) << "old content that is longer"; }
    ASSERT_EQ(writeFileAtomically(p, std::string("new\0bytes", 9)), WriteResult::ok);
    EXPECT_EQ(slurp(p), std::string("new\0bytes", 9));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
    // A directory in the way makes the final rename fail, even for root.
    fs::path p = dir / "target";
    fs::create_directories(p / "inside");
    EXPECT_EQ(writeFileAtomically(p, "lost"), WriteResult::writeFailed);
    EXPECT_TRUE(fs::is_directory(p / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AMissingDirectoryCannotBeCreated) {
    EXPECT_EQ(writeFileAtomically(dir / "no" / "file", "x"), WriteResult::createFailed);
    EXPECT_EQ(errno, ENOENT);
}
} // namespace
