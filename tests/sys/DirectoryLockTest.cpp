/*
 * Tests DirectoryLock across processes: a forked holder takes the lock in a temporary directory
 * and pauses until killed with SIGKILL. A second locker must see busy and the holder's pid, then
 * succeed once the holder dies without any cleanup. acquireWaiting must time out while the holder
 * lives and succeed after it is killed. A program started by the holder must not keep the lock,
 * and acquiring another directory must free the first.
 */
#include "sys/DirectoryLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct DirectoryLockTest : ::testing::Test {
    std::string dir;
    DirectoryLockTest() {
        char name[] = "/tmp/kvlockXXXXXX";
        dir = ::mkdtemp(name);
    }
    ~DirectoryLockTest() override { fs::remove_all(dir); }

    // A process that takes the lock and, when asked, starts a child program that outlives it;
    // it reports on 'ready' (the child's pid, or 0 without one) and then waits to be killed.
    pid_t holder(bool startChild, pid_t& child) {
        // The pipe orders the test: the parent reads only after the holder has the lock and, if
        // asked, has started its child. If the lock is refused the holder exits with status 2, the
        // read gets nothing and child stays -1.
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            DirectoryLock lock;
            if (lock.acquire(dir, "KELVARA.LCK") != DirectoryLockResult::held) ::_exit(2);
            pid_t sleeper = 0;
            if (startChild) {
                sleeper = ::fork();
                if (sleeper == 0) {
                    ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
                    ::_exit(127);
                }
                ::usleep(100 * 1000); // the child has passed its exec
            }
            (void)!::write(ready[1], &sleeper, sizeof sleeper);
            // Only SIGKILL ends the holder, so no destructor or exit handler can release the lock.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        child = -1;
        EXPECT_EQ(::read(ready[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
        ::close(ready[0]);
        return pid;
    }
    // Reaping the killed process before returning means the next acquire sees it gone.
    static void kill(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

TEST_F(DirectoryLockTest, ASecondProgramLearnsTheHolderUntilTheHolderEndsHoweverItEnds) {
    pid_t child = 0;
    const pid_t first = holder(false, child);
    DirectoryLock second;
    EXPECT_EQ(second.acquire(dir, "KELVARA.LCK"), DirectoryLockResult::busy);
    EXPECT_EQ(second.holder(), first);
    kill(first); // killed: nothing of its own could release the lock
    EXPECT_EQ(second.acquire(dir, "KELVARA.LCK"), DirectoryLockResult::held);
    EXPECT_EQ(second.holder(), ::getpid());
    // Asking again for the directory held is no conflict with itself.
    EXPECT_EQ(second.acquire(dir + "/", "KELVARA.LCK"), DirectoryLockResult::held);
}

TEST_F(DirectoryLockTest, AWaitingProgramGetsTheLockOnceTheHolderLetsGo) {
    pid_t child = 0;
    const pid_t first = holder(false, child);
    DirectoryLock second;
    // With a limit of 200 the holder is still alive and the wait ends busy; the later limit of
    // 20000 outlasts the thread that kills the holder after 300 ms.
    EXPECT_EQ(second.acquireWaiting(dir, "KELVARA.LCK", 200), DirectoryLockResult::busy);
    std::thread ender([first] {
        ::usleep(300 * 1000);
        kill(first);
    });
    EXPECT_EQ(second.acquireWaiting(dir, "KELVARA.LCK", 20000), DirectoryLockResult::held);
    ender.join();
}

TEST_F(DirectoryLockTest, AChildProgramOfTheHolderDoesNotHoldIt) {
    pid_t child = 0;
    const pid_t first = holder(true, child);
    // A positive pid shows the holder forked the sleeper before reporting.
    ASSERT_GT(child, 0);
    kill(first);
    // The child program still runs, and the directory is free.
    EXPECT_EQ(::kill(child, 0), 0);
    DirectoryLock next;
    EXPECT_EQ(next.acquire(dir, "KELVARA.LCK"), DirectoryLockResult::held);
    ::kill(child, SIGKILL);
}

TEST_F(DirectoryLockTest, MovingToAnotherDirectoryGivesTheFirstUp) {
    const std::string other = dir + "/other";
    fs::create_directory(other);
    struct Case {
        const char* name;
        std::string next;
        DirectoryLockResult result;
    };
    const Case cases[] = {
        {"another directory", other, DirectoryLockResult::held},
        {"a directory that does not exist", dir + "/missing", DirectoryLockResult::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryLock lock;
        ASSERT_EQ(lock.acquire(dir, "KELVARA.LCK"), DirectoryLockResult::held);
        // Moving to a new directory gives the first one up whether or not the new one can be
        // locked, so even the unavailable case frees dir.
        EXPECT_EQ(lock.acquire(c.next, "KELVARA.LCK"), c.result);
        DirectoryLock another;
        EXPECT_EQ(another.acquire(dir, "KELVARA.LCK"), DirectoryLockResult::held)
            << "the first directory is free again";
    }
}

} // namespace
