// swapExec in this very process: every run swaps the test program's own image out to a file in
// a scratch TMP and back; the test goes on afterwards with its memory whole.
#include "launcher/SwapExec.h"
#include "launcher/CommandTail.h"
#include "tests/support/FaultInjection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr unsigned media = useEms | useXms | useFile;

class SwapExecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/swapexecXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "swap");
        const char* t = std::getenv("TMP");
        savedTmp = t ? t : "";
        hadTmp = t != nullptr;
        setenv("TMP", (dir / "swap").c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp)
            setenv("TMP", savedTmp.c_str(), 1);
        else
            unsetenv("TMP");
        fs::remove_all(dir);
    }

    std::string at(const std::string& name) const { return (dir / name).string(); }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A shell command as the parameter text of /bin/sh, run in the scratch directory.
    std::string sh(const std::string& command) const {
        return joinTail({"-c", "cd " + quoteArgument(dir.string()) + " && " + command});
    }
    bool swapDirEmpty() const { return fs::is_empty(dir / "swap"); }

    fs::path dir;
    std::string savedTmp;
    bool hadTmp = false;
};

TEST_F(SwapExecTest, ResultCodes) {
    std::ofstream(dir / "junk") << "\x7f"
                                   "ELF not really";
    fs::permissions(dir / "junk", fs::perms::owner_all);
    struct Case {
        std::string program;
        std::string params;
        int result;
    } cases[] = {
        {"/bin/sh", sh("exit 0"), 0},
        {"/bin/sh", sh("exit 7"), 7},
        {"/bin/sh", sh("exit 255"), 255},
        {"/bin/sh", sh("kill -TERM $$"), swapBreak + SIGTERM},
        {"no-such-program-here", "", swapNotFound},
        {at("no-such-dir/prog"), "", swapNotFound + 2},
        {at("junk"), "", swapStartFailed + ENOEXEC},
        {"/bin/true", "x >", swapBadRedirection},
        {"/bin/true", "<a <b", swapBadRedirection},
        {"/bin/true", "<" + at("missing-input"), swapBadRedirection + ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(swapExec(c.program.c_str(), c.params.c_str(), media, alwaysSwap, nullptr),
                  c.result)
            << c.program << " " << c.params;
        EXPECT_TRUE(swapDirEmpty()) << "swap file left after " << c.program;
    }
    // Absent texts count as empty; the memory needed decides nothing when it is small.
    EXPECT_EQ(swapExec("/bin/true", nullptr, media, 1, nullptr), 0);
}

TEST_F(SwapExecTest, ArgumentsRedirectionsScriptsAndEnvironment) {
    // Arguments as split from the parameter text, standard output created and appended.
    std::string args = joinTail({"-c", "printf '%s|' \"$@\"", "x", "two words", ""});
    ASSERT_EQ(swapExec("/bin/sh", (args + " >" + quoteArgument(at("out"))).c_str(), media,
                       alwaysSwap, nullptr),
              0);
    ASSERT_EQ(swapExec("/bin/echo", ("more >>" + at("out") + " >&" + at("err")).c_str(), media,
                       alwaysSwap, nullptr),
              0);
    EXPECT_EQ(read("out"), "two words||more\n");
    EXPECT_EQ(read("err"), "");

    // Standard input and error.
    std::ofstream(dir / "in") << "from a file\n";
    std::string params = sh("cat > in.copy; echo oops >&2") + " <" + at("in") + " >&>" + at("err");
    ASSERT_EQ(swapExec("/bin/sh", params.c_str(), media, alwaysSwap, nullptr), 0);
    EXPECT_EQ(read("in.copy"), "from a file\n");
    EXPECT_EQ(read("err"), "oops\n");

    // A script named .bat runs through the command interpreter with its arguments.
    std::ofstream(dir / "edit.BAT") << "echo \"bat:$1:$2\" > \"$(dirname \"$0\")/bat.out\"\n";
    ASSERT_EQ(swapExec(at("edit.BAT").c_str(), "first \"sec ond\"", media, alwaysSwap, nullptr), 0);
    EXPECT_EQ(read("bat.out"), "bat:first:sec ond\n");

    // A given environment is the child's whole environment.
    std::string only = "ONLY=this one";
    char* env[] = {only.data(), nullptr};
    ASSERT_EQ(swapExec("/bin/sh", sh("env > env.out").c_str(), media, alwaysSwap, env), 0);
    std::string seen = read("env.out");
    EXPECT_NE(seen.find("ONLY=this one\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("TMP="), std::string::npos) << seen;
    EXPECT_TRUE(swapDirEmpty());
}

TEST_F(SwapExecTest, TheChildGetsOnlyTheStandardHandles) {
    int leaked = open(at("open-file").c_str(), O_WRONLY | O_CREAT, 0600); // no O_CLOEXEC
    ASSERT_GE(leaked, 3);
    // The listing goes through the launcher's redirection: the shell itself redirects nothing.
    std::string params = joinTail({"-c", "ls /proc/$$/fd"}) + " >" + at("fds");
    ASSERT_EQ(swapExec("/bin/sh", params.c_str(), media, alwaysSwap, nullptr), 0);
    close(leaked);
    std::istringstream fds(read("fds"));
    std::string fd;
    while (fds >> fd)
        EXPECT_TRUE(fd == "0" || fd == "1" || fd == "2") << "the child holds descriptor " << fd;
}

// With TMP and TEMP unusable and neither the current directory nor the root writable (run as an
// unprivileged user when we are root), nothing can hold the image: 0x0101, the child not started.
TEST_F(SwapExecTest, NoUsableSwapDirectory) {
    fs::create_directory(dir / "locked");
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(dir / "locked",
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    std::string marker = at("started");
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (chdir((dir / "locked").c_str()) != 0) _exit(4);
        setenv("TMP", at("missing").c_str(), 1);
        setenv("TEMP", "/proc", 1);
        if (access("/", W_OK) == 0) _exit(5);
        int r = swapExec("/bin/sh", joinTail({"-c", "echo > " + marker}).c_str(), media, alwaysSwap,
                         nullptr);
        _exit(r == swapNoMedium ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 5) GTEST_SKIP() << "the root directory is writable for us";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(marker)) << "the child was started";
}

// Runs 'body' in a forked copy of this process and returns its exit status (-1 when it died).
template <class Body> int inChildProcess(Body body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A swap file that cannot grow (a file size limit): reserving its room fails, or without
// reservation writing the image fails. Either way the child is not started, nothing is left in
// TMP and the program's memory is as it was.
TEST_F(SwapExecTest, ASwapFileThatCannotBeWrittenLeavesTheProgramAsItWas) {
    std::string marker = at("started");
    std::vector<uint32_t> pattern(1 << 20);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint32_t>(i * 2654435761u);
    struct Case {
        unsigned flags;
        int result;
    } cases[] = {
        {media, swapNoMedium},
        {media | noPrealloc, swapWriteFailed},
    };
    for (const auto& c : cases) {
        int result;
        {
            faultinjection::FileSizeLimit limit(64 << 10);
            result = swapExec("/bin/sh", joinTail({"-c", "echo > " + marker}).c_str(), c.flags,
                              alwaysSwap, nullptr);
        }
        EXPECT_EQ(result, c.result) << "flags " << c.flags;
        EXPECT_FALSE(fs::exists(marker)) << "the child was started";
        EXPECT_TRUE(swapDirEmpty());
        size_t changed = 0;
        for (size_t i = 0; i < pattern.size(); ++i)
            changed += pattern[i] != static_cast<uint32_t>(i * 2654435761u);
        EXPECT_EQ(changed, 0u);
    }
}

// Flags 0: the child replaces the program, whose exit status becomes the child's.
TEST_F(SwapExecTest, OverlayReplacesTheProgram) {
    EXPECT_EQ(
        inChildProcess([] { return swapExec("/bin/sh", "-c \"exit 9\"", 0, alwaysSwap, nullptr); }),
        9);
    EXPECT_EQ(inChildProcess([] {
                  return swapExec("no-such-program-here", "", 0, alwaysSwap, nullptr) ==
                                 swapNotFound
                             ? 0
                             : 1;
              }),
              0);
}

} // namespace
