// Moving a file into another directory for good: never over another file, and both directories
// synced once the move is made.
#include "sys/DirectorySync.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(DirectorySyncTest, TheDirectoryOfAPath) {
    EXPECT_EQ(directoryOf("/up/NEWS0001.REP"), "/up");
    EXPECT_EQ(directoryOf("/NEWS0001.REP"), "/");
    EXPECT_EQ(directoryOf("NEWS0001.REP"), ".");
    EXPECT_EQ(directoryOf("up/sent/x"), "up/sent");
}

TEST(DirectorySyncTest, AMovedFileTakesTheNextFreeNameAndBothDirectoriesAreSynced) {
    const fs::path up =
        fs::canonical(fs::temp_directory_path()) / ("dirsync-" + std::to_string(::getpid()));
    fs::create_directories(up / "sent");
    testfiles::writeFile((up / "A.REP").string(), "new");
    testfiles::writeFile((up / "sent" / "A.REP").string(), "sent before");
    std::string where;
    std::vector<std::string> calls;
    {
        faultinjection::SyncLog log;
        ASSERT_TRUE(
            moveIntoDirectory((up / "A.REP").string(), (up / "sent").string(), "A.REP", where));
        calls = log.calls();
    }
    EXPECT_EQ(where, (up / "sent" / "A.REP.1").string());
    EXPECT_EQ(testfiles::readFile(where), "new");
    EXPECT_EQ(testfiles::readFile((up / "sent" / "A.REP").string()), "sent before");
    EXPECT_FALSE(fs::exists(up / "A.REP"));
    // The taken name is tried and passed over; after the move, first the directory it went to,
    // then the one it left.
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "rename " + (up / "A.REP").string() + " -> " + (up / "sent/A.REP").string(),
                  "rename " + (up / "A.REP").string() + " -> " + where,
                  "fsync directory " + (up / "sent").string(), "fsync directory " + up.string()}));
    fs::remove_all(up);
}

} // namespace
