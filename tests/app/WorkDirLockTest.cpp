// The work directory's lock as the program meets it: held by another program it ends this one
// with the holder named; a lock that cannot be made at all is no other program.
#include "app/WorkDirLock.h"

#include "store/SetupRecord.h"
#include "sys/DirectoryLock.h"
#include "tests/app/AppFixture.h"
#include "ui/Keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct WorkDirLockTest : apptest::ScratchTest {
    TApplication app;
};

TEST_F(WorkDirLockTest, OnlyAnotherProgramHoldingItEndsThisOne) {
    const std::string busy = dir + "/busy";
    fs::create_directories(busy);
    DirectoryLock other; // another open file: to the program's own lock, another program
    ASSERT_EQ(other.acquire(busy, workLockName), DirectoryLockResult::held);
    fs::create_directories(dir + "/lockdir/" + workLockName);
    apptest::writeFile(dir + "/file", "x");
    struct Case {
        const char* what;
        std::string workDir;
        bool goesOn;
        std::string box; // a part of the box shown, empty for none
    } cases[] = {
        {"a work directory that does not exist", dir + "/missing", true, ""},
        {"a path through a file", dir + "/file/work", true, ""},
        {"a directory in the lock file's place", dir + "/lockdir", true, ""},
        {"held by another program", busy, false,
         "is in use by Kelvara process " + std::to_string(::getpid())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::snprintf(setup.paths.workDir, sizeof setup.paths.workDir, "%s", c.workDir.c_str());
        std::string shown;
        d.onEmpty = [&](THeadlessDriver& h) {
            for (int y = 0; y < 25; ++y)
                shown += h.rowText(y) + "\n";
            h.postKey(kbEnter);
        };
        const bool goesOn = claimWorkDirectory();
        d.onEmpty = nullptr;
        EXPECT_EQ(goesOn, c.goesOn);
        if (c.box.empty())
            EXPECT_EQ(shown.find("in use"), std::string::npos) << shown;
        else
            EXPECT_NE(shown.find(c.box), std::string::npos) << shown;
    }
}

} // namespace
