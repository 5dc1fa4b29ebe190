// The frame around child programs and the Dos Shell that runs in it: the terminal is handed over
// and taken back on every path, the child runs where it is told, and our directory never moves.
#include "tests/replies/RepliesFixture.h"

#include "programs/ChildFrame.h"
#include "programs/DosShell.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

using namespace repliestest;

// Gives the process's working directory, or an empty string when getcwd fails (for example on a
// path longer than the 4096-byte buffer), so each test can compare it before and after.
std::string currentDirectory() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

struct ChildFrameTest : ExchangeTest {};

TEST_F(ChildFrameTest, HandsTheTerminalOverAndBackWhateverTheChildDoes) {
    std::string here = currentDirectory();
    std::string bin = binDir();
    // The script writes the directory it ran in to the file named by its first argument, then
    // exits with the code given as its second, so one program covers both the zero and the
    // non-zero result.
    writeScript(bin + "/where", "pwd > \"$1\"; exit \"$2\"\n");
    struct Case {
        std::vector<std::string> argv;
        int result;
    } cases[] = {
        {{"where", dir + "/pwd", "0"}, 0},
        {{"where", dir + "/pwd", "3"}, 3},
        {{"no-such-program-here"}, -1},
    };
    for (const Case& c : cases) {
        // Removing the file on each pass keeps an earlier case's output from satisfying the check
        // below.
        fs::remove(dir + "/pwd");
        int suspends = d.suspendCount(), resumes = d.resumeCount();
        ChildRequest request;
        request.argv = c.argv;
        request.cwd = work;
        // A program that cannot be started yields -1, yet it must still cost exactly one suspend
        // and one resume, as the next two checks require.
        EXPECT_EQ(runChild(app, request), c.result) << c.argv[0];
        EXPECT_EQ(d.suspendCount(), suspends + 1) << c.argv[0];
        EXPECT_EQ(d.resumeCount(), resumes + 1) << c.argv[0];
        EXPECT_EQ(currentDirectory(), here) << c.argv[0];
        if (c.result >= 0) {
            EXPECT_EQ(readFile(dir + "/pwd"), work + "\n");
        }
    }
    // No case, not even the missing program, may show a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChildFrameTest, DosShellKeepsOurDirectoryAndSaysWhenNoShellStarts) {
    std::string here = currentDirectory();
    std::string shell = binDir() + "/shell";
    // The shell changes to / before writing, so the later check proves that a child's cd never
    // reaches this process.
    writeScript(shell, "cd / && pwd > \"" + dir + "/shell-was\"\n");
    ::setenv("COMSPEC", shell.c_str(), 1);
    dosShell(app);
    EXPECT_EQ(readFile(dir + "/shell-was"), "/\n");
    EXPECT_EQ(currentDirectory(), here);
    EXPECT_TRUE(boxes.empty());

    ::setenv("COMSPEC", (dir + "/none/shell").c_str(), 1);
    // COMSPEC now names a path in a directory that does not exist, so no shell starts and exactly
    // one box reports the ENOENT text.
    dosShell(app);
    ::unsetenv("COMSPEC");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::string("Couldn't shell to Dos.\n") + std::strerror(ENOENT));
    EXPECT_EQ(currentDirectory(), here);
}

} // namespace
