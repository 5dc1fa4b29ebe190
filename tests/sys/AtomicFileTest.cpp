/*
 * Checks writeFileAtomically in a scratch directory per process. A successful write replaces every
 * byte, and no temporary file is left beside the target. A rename blocked by a directory returns
 * writeFailed and leaves that directory as it was. The sync log shows the temporary file synced,
 * then renamed onto the target, then its directory synced. A missing parent directory yields
 * createFailed with errno ENOENT.
 */
#include "sys/AtomicFile.h"
#include "tests/support/FaultInjection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Binary mode keeps NUL bytes, so the whole file can be compared with an embedded-NUL string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct AtomicFileTest : ::testing::Test {
    void SetUp() override {
        // The process id in the name keeps test processes running at once out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("atomic-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AtomicFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
    fs::path p = dir / "KELVARA.CFG";
    { std::ofstream(p) << "old content that is longer"; }
    // The length constructor keeps all nine bytes past the NUL, and the new text is shorter than
    // the old, so any leftover tail would show.
    ASSERT_EQ(writeFileAtomically(p, std::string("new\0bytes", 9)), WriteResult::ok);
    EXPECT_EQ(slurp(p), std::string("new\0bytes", 9));
    // Exactly one entry means the temporary file was renamed away, not left behind.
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

TEST_F(AtomicFileTest, TheDirectoryIsSyncedAfterTheRenameBeforeItReturns) {
    const fs::path p = fs::canonical(dir) / "newsrc";
    std::vector<std::string> calls;
    {
        faultinjection::SyncLog log;
        ASSERT_EQ(writeFileAtomically(p, "comp.a: 1-5\n"), WriteResult::ok);
        calls = log.calls();
    }
    // The new file's bytes, its name, then the directory that holds the name: a power cut after
    // the return can no longer bring the old content back.
    ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
    // rfind at position 0 is a prefix test: the temporary's name is the target path followed by a
    // dot and more.
    EXPECT_EQ(calls[0].rfind("fsync file " + p.string() + ".", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1].substr(calls[1].find(" -> ")), " -> " + p.string()) << calls[1];
    EXPECT_EQ(calls[2], "fsync directory " + p.parent_path().string());
}

TEST_F(AtomicFileTest, AMissingDirectoryCannotBeCreated) {
    // The parent directory does not exist, so even creating the temporary file fails.
    EXPECT_EQ(writeFileAtomically(dir / "no" / "file", "x"), WriteResult::createFailed);
    EXPECT_EQ(errno, ENOENT);
}
} // namespace
