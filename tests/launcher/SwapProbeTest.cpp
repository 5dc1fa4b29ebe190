// A program holding 200 MB of heap runs a child with its image swapped out: while the child
// runs, the program's resident memory is far below 200 MB, also when the 200 MB share a mapping
// with memory that stays; afterwards every word is back. A child
// that empties the swap file makes the program end with 255, and the file is gone.
#include "sys/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ProbeRun {
    int status;
    std::string output;
};

class SwapProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/swapprobeXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "swap");
    }
    void TearDown() override { fs::remove_all(dir); }

    ProbeRun probe(const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv = {}) {
        std::string out = (dir / "probe.out").string();
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        std::vector<std::string> env = {"TMP=" + (dir / "swap").string(), "PATH=/usr/bin:/bin"};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        ChildRequest request;
        request.argv = {SWAP_PROBE};
        request.argv.insert(request.argv.end(), args.begin(), args.end());
        request.env = &env;
        request.stdoutFd = fd;
        int status = runChild(request);
        close(fd);
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return {status, text.str()};
    }

    bool swapDirEmpty() const { return fs::is_empty(dir / "swap"); }

    fs::path dir;
};

long field(const std::string& text, const std::string& key) {
    size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + key.size());
}

TEST_F(SwapProbeTest, ResidentMemoryDropsWhileTheChildRunsAndComesBackWhole) {
    std::string childOut = (dir / "child.out").string();
    ProbeRun run = probe({"measure", childOut});
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(childOut);
    std::string key;
    long childSawKb = -1;
    in >> key >> childSawKb;
    ASSERT_EQ(key, "VmRSS:") << "the child did not report";

    EXPECT_EQ(field(run.output, "result="), 0) << run.output;
    EXPECT_GT(field(run.output, "before_kb="), 200 * 1024) << run.output;
    EXPECT_LT(childSawKb, 50 * 1024) << "resident while the child ran: " << childSawKb << " kB";
    EXPECT_EQ(field(run.output, "bad_words="), 0) << run.output;
    EXPECT_GT(field(run.output, "after_kb="), 200 * 1024) << run.output;
    EXPECT_TRUE(swapDirEmpty());
    std::printf("resident before %ld kB, while the child ran %ld kB, after %ld kB\n",
                field(run.output, "before_kb="), childSawKb, field(run.output, "after_kb="));
}

// The kernel merges neighbouring anonymous mappings, so the program's memory may lie in one
// mapping with what stays in place while the child runs: the thread's control block (a static
// TLS area larger than any gap between the libraries puts it right above the 200 MB), or the
// launcher's work area (made without reserve, as the 200 MB are here). It goes out all the same.
TEST_F(SwapProbeTest, MemorySharingAMappingWithWhatStaysGoesOutToo) {
    struct Case {
        const char* layout;
        std::string where;
        std::vector<std::string> env;
        bool besideThreadBlock;
    } cases[] = {
        {"200 MB below the thread's control block",
         "heap",
         {"GLIBC_TUNABLES=glibc.rtld.optional_static_tls=0x400000"},
         true},
        {"200 MB mapped without reserve", "noreserve", {}, false},
    };
    for (const auto& c : cases) {
        std::string childOut = (dir / "child.out").string();
        fs::remove(childOut);
        ProbeRun run = probe({"measure", childOut, c.where}, c.env);
        ASSERT_EQ(run.status, 0) << c.layout << ": " << run.output;
        if (c.besideThreadBlock && field(run.output, "with_thread_block=") != 1) {
            // Under the sanitizers the allocator places the 200 MB elsewhere.
            std::printf("%s: not arranged (%s)\n", c.layout, run.output.c_str());
            continue;
        }
        std::ifstream in(childOut);
        std::string key;
        long childSawKb = -1;
        in >> key >> childSawKb;
        ASSERT_EQ(key, "VmRSS:") << c.layout << ": the child did not report";
        EXPECT_EQ(field(run.output, "result="), 0) << c.layout << ": " << run.output;
        EXPECT_GT(field(run.output, "before_kb="), 200 * 1024) << c.layout << ": " << run.output;
        EXPECT_LT(childSawKb, 50 * 1024) << c.layout << ": resident while the child ran";
        EXPECT_EQ(field(run.output, "bad_words="), 0) << c.layout << ": " << run.output;
        EXPECT_TRUE(swapDirEmpty()) << c.layout;
    }
}

TEST_F(SwapProbeTest, AnEmptiedSwapFileEndsTheProgramWith255AndIsRemoved) {
    ProbeRun run = probe({"truncate"});
    EXPECT_EQ(run.status, 255) << run.output;
    EXPECT_TRUE(swapDirEmpty());
}

} // namespace
