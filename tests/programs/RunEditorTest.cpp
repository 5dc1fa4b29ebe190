// The editor of the setup: the setting split at blanks into program and arguments, looked up in
// PATH, run in our directory on the file; what counts as run and what is reported.
#include "tests/replies/RepliesFixture.h"

#include "programs/RunEditor.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

using namespace repliestest;

struct RunEditorTest : ExchangeTest {};

TEST_F(RunEditorTest, RunsTheSettingAsProgramAndArguments) {
    std::string bin = binDir();
    // Records its arguments and where it ran, one per line, and ends with the code asked for.
    writeScript(bin + "/myed", "for a in \"$@\"; do echo \"$a\"; done > \"" + dir +
                                   "/args\"; pwd >> \"" + dir + "/args\"; exit \"$EDEXIT\"\n");
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    struct Case {
        const char* what;
        std::string setting;
        const char* exitCode;
        bool run;
        std::string args;
        std::string box;
    } cases[] = {
        {"a name in PATH with options", "myed  -w\t+1", "0", true,
         "-w\n+1\n" + dir + "/reply.txt\n" + here + "\n", ""},
        {"an editor ending with an error still ran", bin + "/myed", "3", true,
         dir + "/reply.txt\n" + here + "\n", ""},
        {"no editor", "", "0", false, "", "No editor entered in setup"},
        {"only blanks", "   ", "0", false, "", "No editor entered in setup"},
        {"an editor that is not there", dir + "/none -w", "0", false, "",
         "Unable to run " + dir + "/none -w\n" + std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        boxes.clear();
        fs::remove(dir + "/args");
        setField(setup.paths.editorPath, c.setting);
        ::setenv("EDEXIT", c.exitCode, 1);
        EXPECT_EQ(runEditor(app, dir + "/reply.txt"), c.run) << c.what;
        EXPECT_EQ(readFile(dir + "/args"), c.args) << c.what;
        EXPECT_EQ(boxes,
                  c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
            << c.what;
    }
    ::unsetenv("EDEXIT");
}

} // namespace
