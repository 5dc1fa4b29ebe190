/*
 * Runs runChild and findInPath against scripts written into a fresh temporary directory. Exit
 * codes include 128 plus the signal number for a child killed by a signal. Arguments must arrive
 * without shell interpretation, and PATH is searched in order. Start failures return -1 with a
 * specific errno. SetUp saves PATH and TearDown restores it because one test overwrites it with
 * setenv, and ScopedChdir puts back the working directory the same way.
 */
#include "sys/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ChildProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/childtestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        const char* path = std::getenv("PATH");
        // An unset PATH is saved as empty, so TearDown sets it to an empty string rather than
        // unsetting it.
        savedPath = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(dir);
    }

    std::string file(const std::string& name) const { return (dir / name).string(); }

    // Parent directories are made first so names like a/prog work; 0644 is passed where a file
    // must be present but not executable.
    void write(const std::string& path, const std::string& text, mode_t mode = 0755) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir;
    std::string savedPath;
};

// Restores the current directory when it goes.
struct ScopedChdir {
    explicit ScopedChdir(const fs::path& to) : back(fs::current_path()) { fs::current_path(to); }
    ~ScopedChdir() { fs::current_path(back); }
    fs::path back;
};

TEST_F(ChildProcessTest, ExitStatus) {
    struct Case {
        const char* script;
        int status;
    };
    // A shell that kills itself with SIGTERM is reported as 128 plus the signal number.
    for (Case c : {Case{"exit 0", 0}, Case{"exit 1", 1}, Case{"exit 42", 42}, Case{"exit 255", 255},
                   Case{"kill -TERM $$", 128 + SIGTERM}}) {
        EXPECT_EQ(runChild({"/bin/sh", "-c", c.script}), c.status) << c.script;
    }
}

TEST_F(ChildProcessTest, ArgumentsArriveUnchanged) {
    std::string out = file("args.txt");
    // The first argument names the output file; each later argument is written bracketed on its
    // own line, so an empty one shows as [] and leading spaces stay visible.
    write(file("echoargs"), "#!/bin/sh\nout=$1; shift\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" "
                            ">>\"$out\"; done\n");
    // Each argument holds characters a shell would expand, split or redirect; identical output
    // shows none were interpreted.
    std::vector<std::string> args = {"two words", "$HOME", "`id`", "$(id)", "a;b|c&d>e",
                                     "'\"\\",     "*",     "",     "  lead"};
    std::vector<std::string> argv = {file("echoargs"), out};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(runChild(argv), 0);
    std::string expected;
    for (const auto& a : args)
        expected += "[" + a + "]\n";
    EXPECT_EQ(read(out), expected);
}

TEST_F(ChildProcessTest, PathSearchInOrderWithoutCurrentDirectory) {
    std::string out = file("who.txt");
    auto prog = [&](const std::string& tag) {
        return "#!/bin/sh\necho " + tag + " >\"" + out + "\"\n";
    };
    write(file("a/prog"), "not executable", 0644);
    write(file("b/prog"), prog("b"));
    write(file("c/prog"), prog("c"));
    write(file("cwd/prog"), prog("cwd"));
    write(file("cwd/only"), prog("only"));

    // Ahead of a, b and c stand a missing directory and an empty entry; a/prog is skipped as not
    // executable, so b wins over c.
    std::string list = file("missing") + "::" + file("a") + ":" + file("b") + ":" + file("c");
    EXPECT_EQ(findInPath("prog", list), file("b/prog"));
    // A name containing a slash is returned as it stands, without a search.
    EXPECT_EQ(findInPath("sub/prog", list), "sub/prog");
    errno = 0;
    // Found only where it cannot be executed gives EACCES, while found nowhere gives ENOENT.
    EXPECT_EQ(findInPath("prog", file("a")), "");
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    EXPECT_EQ(findInPath("nosuch", list), "");
    EXPECT_EQ(errno, ENOENT);

    setenv("PATH", list.c_str(), 1);
    ScopedChdir in(file("cwd"));
    ASSERT_EQ(runChild({"prog"}), 0);
    EXPECT_EQ(read(out), "b\n");

    // Present in the current directory only: not found.
    errno = 0;
    EXPECT_EQ(runChild({"only"}), -1);
    EXPECT_EQ(errno, ENOENT);

    // A name with '/' is taken as it stands, relative to the caller even with another cwd.
    ASSERT_EQ(runChild({"./prog"}, file("c")), 0);
    EXPECT_EQ(read(out), "cwd\n");
}

TEST_F(ChildProcessTest, StartFailuresSetErrno) {
    write(file("plain"), "#!/bin/sh\nexit 0\n", 0644);
    // Marked executable but neither a runnable binary nor a script, so the start fails with
    // ENOEXEC.
    write(file("noshebang"),
          "\x7f"
          "ELFgarbage",
          0755);
    struct Case {
        std::vector<std::string> argv;
        std::string cwd;
        int err;
    };
    for (const Case& c :
         {Case{{"no-such-program-x"}, "", ENOENT}, Case{{file("nosuch")}, "", ENOENT},
          Case{{file("plain")}, "", EACCES}, Case{{file("noshebang")}, "", ENOEXEC},
          Case{{"/bin/sh", "-c", "exit 0"}, file("nodir"), ENOENT}, Case{{}, "", EINVAL}}) {
        errno = 0;
        EXPECT_EQ(runChild(c.argv, c.cwd), -1) << (c.argv.empty() ? "" : c.argv[0]);
        EXPECT_EQ(errno, c.err) << (c.argv.empty() ? "" : c.argv[0]);
    }
    EXPECT_EQ(systemErrorText(ENOENT), "No such file or directory");
}

TEST_F(ChildProcessTest, DirectoryEnvironmentAndDescriptors) {
    fs::create_directories(file("work"));
    ASSERT_EQ(runChild({"/bin/sh", "-c", "echo here > marker"}, file("work")), 0);
    EXPECT_EQ(read(file("work/marker")), "here\n");

    // The given environment replaces the parent's entirely, which is why HOME is empty in the
    // child.
    std::vector<std::string> env = {"ONLY=this one"};
    EXPECT_EQ(
        runChild({"/bin/sh", "-c", "test \"$ONLY\" = 'this one' && test -z \"$HOME\""}, "", &env),
        0);

    // Opened read-write so the test can write a line and seek back before the child reads it.
    int in = open(file("in.txt").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(in, 0);
    ASSERT_EQ(::write(in, "line\n", 5), 5);
    lseek(in, 0, SEEK_SET);
    int out = open(file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    ChildRequest r;
    r.argv = {"/bin/sh", "-c", "read x; echo \"got $x\"; echo oops >&2"};
    r.stdinFd = in;
    r.stdoutFd = out;
    // Both streams share one descriptor, so the two lines land in out.txt in the order written.
    r.stderrFd = out;
    EXPECT_EQ(runChild(r), 0);
    close(in);
    close(out);
    EXPECT_EQ(read(file("out.txt")), "got line\noops\n");
}

} // namespace
