/*
 * Checks that SavedDirectory restores the working directory at scope end without changing errno.
 * Also checks that absolutePath resolves relative paths against the current directory, keeps
 * absolute ones as they are and turns an empty path into that directory.
 */
#include "sys/SavedDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string here() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

TEST(SavedDirectory, ComesBackAfterAChangeAndKeepsErrno) {
    std::string start = here();
    char name[] = "/tmp/kvdirXXXXXX";
    std::string other = mkdtemp(name);
    {
        SavedDirectory saved;
        ASSERT_EQ(::chdir(other.c_str()), 0);
        EXPECT_EQ(absolutePath("x/y"), other + "/x/y");
        EXPECT_EQ(absolutePath("/abs"), "/abs");
        EXPECT_EQ(absolutePath(""), other);
        errno = EACCES;
    }
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(here(), start);
    fs::remove_all(other);
}
} // namespace
