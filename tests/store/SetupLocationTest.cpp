/*
 * Tests where the setup's default places come from. defaultPaths puts each directory under the
 * data directory's kelvara folder only when the whole path fits its field. editorOfSystem searches
 * a PATH string for an executable file named editor and otherwise gives vi. makeDefaultDirectories
 * creates, with mode 0700, only the directories whose entries still equal the defaults.
 * chooseHelpFile prefers the help file beside the program.
 */
#include "store/SetupLocation.h"

#include "tests/app/AppFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using SetupLocationTest = apptest::ScratchTest;

TEST(SetupLocation, DefaultPathsLieInTheDataDirectoryWhenTheyFitTheirFields) {
    struct Case {
        const char* name;
        std::string dataHome;
        std::string editor;
        std::string download; // the others follow the same rule
        std::string folders;
    };
    // Beside the existing count, kelvara/folders makes 79 bytes on the same base, so in that case
    // folders fits while download does not.
    const std::string deep = "/" + std::string(62, 'd') + "/"; // ".../kelvara/download" is 80
    const Case cases[] = {
        {"short", "/home/ann/.local/share/", "nano -w", "/home/ann/.local/share/kelvara/download",
         "/home/ann/.local/share/kelvara/folders"},
        {"no data directory", "", "", "", ""},
        {"download one byte too long", deep, "", "", deep + "kelvara/folders"},
        {"editor too long", "/d/", std::string(80, 'e'), "/d/kelvara/download",
         "/d/kelvara/folders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupPlaces places;
        places.dataHome = c.dataHome;
        places.editorSetting = c.editor;
        SetupPaths p = defaultPaths(places);
        EXPECT_EQ(std::string(p.downloadDir), c.download);
        EXPECT_EQ(std::string(p.foldersDir), c.folders);
        // An editor of 80 bytes or more is left empty rather than cut short.
        EXPECT_EQ(std::string(p.editorPath), c.editor.size() < 80 ? c.editor : "");
        // Upload and work are checked only where download fitted, because in the deep case they
        // are too long as well.
        if (!c.download.empty()) {
            EXPECT_EQ(std::string(p.uploadDir), c.dataHome + "kelvara/upload");
            EXPECT_EQ(std::string(p.workDir), c.dataHome + "kelvara/work");
        }
    }
}

// Only a file with execute permission counts: the 0644 copy in other comes first in PATH but is
// skipped, and the bare name is returned for the 0755 copy in bin.
TEST_F(SetupLocationTest, WithoutAnEditorInTheEnvironmentTheSystemsEditorElseVi) {
    const std::string bin = dir + "/bin", other = dir + "/other";
    fs::create_directories(bin);
    fs::create_directories(other);
    auto program = [](const std::string& path, unsigned mode) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("#!/bin/sh\n", f);
        std::fclose(f);
        ::chmod(path.c_str(), mode);
    };
    program(bin + "/editor", 0755);
    program(other + "/editor", 0644); // not a program anyone can start
    struct Case {
        const char* name;
        std::string path;
        std::string editor;
    };
    const Case cases[] = {
        {"editor in PATH", other + ":" + bin, "editor"},
        {"only a file named editor that is no program", other, "vi"},
        {"none in PATH", dir, "vi"},
        {"no PATH", "", "vi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editorOfSystem(c.path), c.editor) << c.name;
}

// workDir is set by hand and foldersDir is cleared, so only download and upload keep their
// defaults. The data directory above them is made as well, and both it and download get mode 0700.
TEST_F(SetupLocationTest, OnlyMissingDefaultDirectoriesAreMadeAndKeptPrivate) {
    SetupPlaces places;
    places.dataHome = dir + "/data/";
    SetupPaths defaults = defaultPaths(places);
    SetupPaths paths = defaults;
    std::snprintf(paths.workDir, sizeof paths.workDir, "%s/mine/work", dir.c_str());
    std::memset(paths.foldersDir, 0, sizeof paths.foldersDir);

    makeDefaultDirectories(paths, defaults);
    EXPECT_TRUE(fs::is_directory(defaults.downloadDir));
    EXPECT_TRUE(fs::is_directory(defaults.uploadDir));
    EXPECT_FALSE(fs::exists(dir + "/mine")) << "a directory the user entered is left alone";
    EXPECT_FALSE(fs::exists(defaults.workDir));
    EXPECT_FALSE(fs::exists(defaults.foldersDir));
    for (const std::string& made : {dir + "/data", std::string(defaults.downloadDir)}) {
        struct stat st {};
        ASSERT_EQ(stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

// The program's directory is tried first, then the data directory, which may be relative to it.
// The canonical compare allows the returned path to keep the ../ form.
TEST_F(SetupLocationTest, HelpFileBesideTheProgramThenInTheInstalledDataDirectory) {
    const std::string bin = dir + "/bin/", share = dir + "/share/kelvara/";
    fs::create_directories(bin);
    fs::create_directories(share);
    // Neither: the one beside the program, whose opening fails in words.
    EXPECT_EQ(chooseHelpFile(bin, "../share/kelvara"), bin + "KELVARA.H16");
    apptest::writeFile(share + "KELVARA.H16", "help");
    EXPECT_EQ(fs::canonical(chooseHelpFile(bin, "../share/kelvara")),
              fs::canonical(share + "KELVARA.H16"));
    EXPECT_EQ(chooseHelpFile(bin, share), share + "KELVARA.H16");
    apptest::writeFile(bin + "KELVARA.H16", "help");
    EXPECT_EQ(chooseHelpFile(bin, "../share/kelvara"), bin + "KELVARA.H16");
}

} // namespace
