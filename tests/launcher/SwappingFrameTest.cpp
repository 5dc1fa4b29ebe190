// The frame of kelvaras: the editor and the Dos Shell go through the swapping launcher. The
// editor gets its file as the parameter text and a copy of the current environment; the Dos
// Shell is the command interpreter with no parameters, and any result but 0 is reported.
#include "programs/DosShell.h"
#include "programs/RunEditor.h"
#include "store/SetupRecord.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class SwappingFrameTest : public ::testing::Test {
  protected:
    // The launcher keeps the command interpreter it finds first: one for the whole suite,
    // writing its arguments where SHELL_OUT says.
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/swapshellXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        shellDir = tmpl;
        fs::path p = shellDir / "shell";
        std::ofstream(p) << "#!/bin/sh\necho \"args:$#\" > \"$SHELL_OUT\"\n";
        fs::permissions(p, fs::perms::owner_all);
        setenv("COMSPEC", p.c_str(), 1);
    }
    static void TearDownTestSuite() {
        unsetenv("COMSPEC");
        fs::remove_all(shellDir);
    }
    static inline fs::path shellDir;

    void SetUp() override {
        char tmpl[] = "/tmp/swapframeXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "swap");
        setenv("TMP", (dir / "swap").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TMP");
        unsetenv("KELVARA_FRAME_TEST");
        fs::remove_all(dir);
    }

    std::string script(const std::string& name, const std::string& body) {
        fs::path p = dir / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    fs::path dir;
};

TEST_F(SwappingFrameTest, EditorGetsItsFileAndACopyOfTheCurrentEnvironment) {
    std::string out = (dir / "editor.out").string();
    std::string editor = script("ed it", "printf '%s|' \"$@\" > '" + out +
                                             "'; echo \"$KELVARA_FRAME_TEST\" >> '" + out + "'\n");
    std::memset(setup.paths.editorPath, 0, sizeof setup.paths.editorPath);
    // A setting with a blank is program and arguments; this program's path holds none.
    fs::rename(editor, dir / "editor");
    std::string setting = (dir / "editor").string() + " -w";
    std::strncpy(setup.paths.editorPath, setting.c_str(), sizeof setup.paths.editorPath - 1);
    setenv("KELVARA_FRAME_TEST", "set after start", 1);

    EXPECT_TRUE(runEditor(app, (dir / "reply file.txt").string()));
    EXPECT_EQ(read("editor.out"), "-w|" + (dir / "reply file.txt").string() + "|set after start\n");
    EXPECT_EQ(d.suspendCount(), 1);
    EXPECT_EQ(d.resumeCount(), 1);
    EXPECT_TRUE(fs::is_empty(dir / "swap"));
}

TEST_F(SwappingFrameTest, DosShellRunsTheInterpreterWithoutParameters) {
    setenv("SHELL_OUT", (dir / "shell.out").c_str(), 1);
    dosShell(app);
    EXPECT_EQ(read("shell.out"), "args:0\n");
    EXPECT_EQ(d.resumeCount(), 1);
}

} // namespace
