// The launcher's helpers: the command tail, redirections, finding programs and the command
// interpreter, the swap directory and the swap file.
#include "launcher/CommandTail.h"
#include "launcher/Redirection.h"
#include "launcher/SwapDirectory.h"
#include "launcher/SwapFile.h"
#include "sys/FindProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// Each test gets a fresh directory from mkdtemp under /tmp, and TearDown removes it with
// everything inside, so files made by one test never reach another.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/launcherXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes a one-line shell script, making any parent directories so names like "bin1/tool"
    // work; mode 0644 gives a file that exists but is not executable.
    std::string file(const std::string& name, mode_t mode = 0755) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "#!/bin/sh\n";
        chmod(p.c_str(), mode);
        return p.string();
    }
    // Only builds the path and creates nothing, so it also names files and directories that must
    // be missing.
    std::string at(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// Quotes group blanks and join with the text around them, an empty pair gives an empty argument, a
// doubled quote inside quotes gives one literal quote, and an unclosed quote runs to the end.
TEST(CommandTail, SplitsAtBlanksWithQuotesGrouping) {
    struct Case {
        const char* tail;
        Args args;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead  trail  ", {"lead", "trail"}},
        {"\"two words\" x", {"two words", "x"}},
        {"pre\"mid dle\"post", {"premid dlepost"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"unclosed to end", {"unclosed to end"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitTail(c.tail), c.args) << c.tail;
}

// joinTail must quote whatever splitTail would otherwise split or drop (empty strings, tabs,
// quotes), so every list comes back unchanged; plain words stay unquoted, as the last check shows.
TEST(CommandTail, AJoinedListSplitsBackToItself) {
    const Args lists[] = {
        {"zip", "-u", "/up/NEWS0001.REP", "REPLIES", "R0.MSG"},
        {"/dir with blanks/packet.zip", "/work"},
        {"", "a\tb", "quote\"d", "\"", "<in", ">out", "a|b"},
    };
    for (const auto& args : lists)
        EXPECT_EQ(splitTail(joinTail(args)), args) << joinTail(args);
    EXPECT_EQ(joinTail({"unzip", "-o", "p.zip"}), "unzip -o p.zip");
}

// The text of a redirection is cut out and its blanks stay, so "a <in b" leaves "a  b"; a quoted
// ">" is not a redirection, "|" ends a file name, and naming the same stream twice (including >
// with >>) or giving no name fails.
TEST(ParseRedirection, TakesRedirectionsOutOfTheTail) {
    struct Case {
        const char* tail;
        bool ok;
        const char* rest;
        Redirection want;
    } cases[] = {
        {"a <in b", true, "a  b", {"in", "", "", false, false}},
        {"a > out", true, "a ", {"", "out", "", false, false}},
        {">>log x", true, " x", {"", "log", "", true, false}},
        {"x >&err", true, "x ", {"", "", "err", false, false}},
        {"x >&>err2", true, "x ", {"", "", "err2", false, true}},
        {"<i >o >&e", true, "  ", {"i", "o", "e", false, false}},
        {"x >\"out file\" y", true, "x  y", {"", "out file", "", false, false}},
        {"\"a>b\" <in", true, "\"a>b\" ", {"in", "", "", false, false}},
        {"x >o|y", true, "x |y", {"", "o", "", false, false}},
        {"x >", false, "", {}},
        {"x <  ", false, "", {}},
        {">a >b", false, "", {}},
        {">a >>b", false, "", {}},
        {"<a <b", false, "", {}},
        {">&a >&>b", false, "", {}},
    };
    for (const auto& c : cases) {
        std::string tail = c.tail;
        Redirection got;
        ASSERT_EQ(parseRedirection(tail, got), c.ok) << c.tail;
        // A failed parse must leave the tail untouched, so callers can still use or report it.
        if (!c.ok) {
            EXPECT_EQ(tail, c.tail) << "a failed parse changed the tail";
            continue;
        }
        EXPECT_EQ(tail, c.rest) << c.tail;
        EXPECT_EQ(got.input, c.want.input) << c.tail;
        EXPECT_EQ(got.output, c.want.output) << c.tail;
        EXPECT_EQ(got.error, c.want.error) << c.tail;
        EXPECT_EQ(got.appendOutput, c.want.appendOutput) << c.tail;
        EXPECT_EQ(got.appendError, c.want.appendError) << c.tail;
    }
}

using FindProgramTest = ScratchDir;

// The path list starts with a blank before a missing directory and holds an empty entry between
// two colons; the search still reaches bin1 and bin2 in that order.
TEST_F(FindProgramTest, ClassesAndPathLookup) {
    file("bin1/tool");
    file("bin2/tool");
    file("bin2/other");
    file("bin1/plain", 0644);
    file("bin2/plain");
    file("bin2/EDIT.BAT", 0644);
    file("here/local");
    fs::create_directories(dir / "bin1/adir");
    std::string path = " " + at("missing") + "::" + at("bin1") + ":" + at("bin2");
    struct Case {
        std::string name;
        std::string pathList;
        bool interpreter;
        int kind;
        std::string found;
    } cases[] = {
        {"tool", path, true, programToLoad, at("bin1/tool")},
        {"other", path, true, programToLoad, at("bin2/other")},
        {"plain", path, true, programToLoad, at("bin2/plain")}, // not executable in bin1
        {"EDIT.BAT", path, true, programBatch, at("bin2/EDIT.BAT")},
        {"adir", path, true, programNotFound, "adir"},
        {"local", path, true, programNotFound, "local"}, // not in PATH
        {"tool", "", true, programNotFound, "tool"},
        {at("here/local"), "", true, programToLoad, at("here/local")},
        {at("here/edit.bat"), path, true, programNotFound, at("here/edit.bat")},
        {at("bin2/edit.Bat"), path, true, programNotFound, at("bin2/edit.Bat")},
        {at("bin2/EDIT.BAT"), "", true, programBatch, at("bin2/EDIT.BAT")},
        {at("nodir/tool"), path, true, programPathMissing, at("nodir/tool")},
        {at("bin1") + "/", path, true, programBadName, at("bin1") + "/"},
        {"", path, true, programInterpreter, ""},
        {"", path, false, programNoInterpreter, ""},
    };
    // A found program's name is rewritten to its full path; when nothing is found the name stays
    // as given, and a match on EDIT.BAT is case-sensitive, so edit.Bat is not found.
    for (auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(findProgram(name, c.pathList, c.interpreter), c.kind) << c.name;
        EXPECT_EQ(name, c.found) << c.name;
    }
    // A name with a directory is not searched along PATH, even relative to the current one.
    std::string name = "bin2/other";
    EXPECT_EQ(findProgram(name, at("bin2"), true), programPathMissing);
}

// COMSPEC is tried first, then SHELL, then /bin/sh; the first word is looked up along the path
// list and the rest, leading blanks removed and one blank added, becomes extra: "  mysh   -x  -e "
// gives "-x  -e  ".
TEST_F(FindProgramTest, CommandInterpreterFromComspecShellOrBinSh) {
    std::string sh = file("bin/mysh");
    std::string other = file("bin/othersh");
    std::string pathList = at("bin");
    struct Case {
        const char* comspec;
        const char* shell;
        std::string path;
        std::string extra;
    } cases[] = {
        {sh.c_str(), other.c_str(), sh, ""},
        {"  mysh   -x  -e ", nullptr, sh, "-x  -e  "},
        {"mysh\t--norc", nullptr, sh, "--norc "},
        {nullptr, "othersh -l", other, "-l "},
        {"", "othersh", other, ""},
        {"/no/such/shell -x", "othersh", other, ""}, // its options go with it
        {nullptr, nullptr, "/bin/sh", ""},
        {"nosuch", "nosuch2 -i", "/bin/sh", ""},
    };
    for (const auto& c : cases) {
        CommandInterpreter got = commandInterpreter(c.comspec, c.shell, pathList);
        EXPECT_EQ(got.path, c.path) << (c.comspec ? c.comspec : "(none)");
        EXPECT_EQ(got.extra, c.extra) << (c.comspec ? c.comspec : "(none)");
    }
    // A hundred option letters are cut to 79 and then get the trailing blank.
    std::string longOptions(100, 'o');
    EXPECT_EQ(commandInterpreter(("mysh " + longOptions).c_str(), nullptr, pathList).extra,
              std::string(79, 'o') + " ");
}

using SwapDirectoryTest = ScratchDir;

// Candidates that are missing, empty or plain files are skipped; the first usable directory comes
// back normalised with a trailing slash, so "good/../also" gives "also/", and none gives "".
TEST_F(SwapDirectoryTest, FirstExistingDirectoryWeMayWriteIn) {
    fs::create_directories(dir / "good");
    fs::create_directories(dir / "also");
    std::ofstream(dir / "plainfile") << "x";
    struct Case {
        std::vector<std::string> candidates;
        std::string want;
    } cases[] = {
        {{at("missing"), at("good")}, at("good") + "/"},
        {{at("plainfile"), at("also") + "/"}, at("also") + "/"},
        {{"", at("good") + "/../also"}, at("also") + "/"},
        {{at("missing")}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(swapDirectory(c.candidates), c.want);

    // TMP naming a missing directory and TEMP a good one: TEMP's.
    setenv("TMP", at("missing").c_str(), 1);
    setenv("TEMP", at("good").c_str(), 1);
    EXPECT_EQ(swapDirectory(), at("good") + "/");
    unsetenv("TMP");
    unsetenv("TEMP");
    EXPECT_EQ(swapCandidates(), (Args{".", "/"}));
}

TEST(SwapFileName, CountsUpFromTheEnd) {
    struct Case {
        const char* from;
        bool ok;
        const char* to;
    } cases[] = {
        {"$$AAAAAA.AAA", true, "$$AAAAAA.AAB"},
        {"$$AAAAAA.AAZ", true, "$$AAAAAA.ABA"},
        {"$$AAAAAA.ZZZ", true, "$$AAAAAB.AAA"},
        {"$$AAAAZZ.ZZZ", true, "$$AAABAA.AAA"},
        {"$$ZZZZZZ.ZZZ", false, ""},
    };
    for (const auto& c : cases) {
        std::string name = c.from;
        EXPECT_EQ(nextSwapName(name), c.ok) << c.from;
        if (c.ok) {
            EXPECT_EQ(name, c.to) << c.from;
        }
    }
}

using SwapFileTest = ScratchDir;

TEST_F(SwapFileTest, NewPrivateFileWithItsRoomReservedAndRemoved) {
    std::string d = dir.string() + "/";
    // The first name is taken by another file, so create must count on to AAB rather than
    // overwrite it.
    std::ofstream(d + "$$AAAAAA.AAA") << "someone else's";
    const uint64_t size = 1 << 20;
    {
        SwapFile f;
        ASSERT_TRUE(f.create(d, false, size, false, true));
        EXPECT_EQ(f.path(), d + "$$AAAAAA.AAB");
        struct stat st {};
        ASSERT_EQ(stat(f.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(static_cast<uint64_t>(st.st_size), size);
        // st_blocks counts 512-byte units, so a sparse file would show fewer bytes than its size.
        EXPECT_GE(static_cast<uint64_t>(st.st_blocks) * 512, size) << "room not reserved";
        // Without FD_CLOEXEC the launched child would inherit the swap file's descriptor.
        EXPECT_FALSE(fcntl(f.fd(), F_GETFD) == 0) << "the child would inherit it";

        SwapFile hidden;
        // The second argument puts a dot before the name, which is still free at AAA; the fourth
        // leaves the file empty.
        ASSERT_TRUE(hidden.create(d, true, size, true, false));
        EXPECT_EQ(hidden.path(), d + ".$$AAAAAA.AAA");
        EXPECT_EQ(fs::file_size(hidden.path()), 0u) << "reserved despite noPrealloc";
    }
    // Both SwapFile objects have gone out of scope, so only the foreign file may remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "a swap file was left behind";

    SwapFile f;
    EXPECT_FALSE(f.create(at("missing") + "/", false, size, false, false));
}

} // namespace
