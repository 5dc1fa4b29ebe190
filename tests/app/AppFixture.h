// Shared pieces of the program's tests: a scratch directory, whole files, NUL-padded fields, a
// headless screen with a setup store, and staged runs of the whole program.
#pragma once

#include "app/ReaderApp.h"
#include "frame/ReaderPalette.h"
#include "store/SetupRecord.h"
#include "tests/support/TestFiles.h"
#include "ui/Palette.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace apptest {

using testfiles::readFile;
using testfiles::writeFile;

inline std::string makeScratchDir() {
    return testfiles::makeScratchDir("kvapp");
}

// A text as a record field of 'size' bytes: cut or padded with NULs.
inline std::string field(const std::string& text, size_t size) {
    std::string f(text);
    f.resize(size, '\0');
    return f;
}

// An 80x25 headless screen and a scratch directory, removed at the end.
struct ScratchTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    std::string dir = makeScratchDir();
    ~ScratchTest() override { std::filesystem::remove_all(dir); }
};

// An application and a setup store on a file of the scratch directory, with the colour palette.
struct SetupStoreTest : ScratchTest {
    TApplication app;
    std::string path = dir + "/K.CFG";
    SetupRecord rec{};
    TPalette palette = readerPalette(apColor);
    int16_t area = 0;
    int16_t msg = 0;
    SetupStore store{path, rec, palette, area, msg};
};

// The whole program, with its setup file in the scratch directory.
struct ProgramTest : ScratchTest {
    ProgramTest() {
        setupPath = dir + "/KELVARA.CFG";
        helpPath = dir + "/KELVARA.H16";
    }

    // Runs the program; 'steps' run one after the other whenever it waits for input.
    void run(TReaderApp& app, std::vector<std::function<void()>> steps) {
        size_t next = 0;
        d.onEmpty = [&](THeadlessDriver&) {
            if (next < steps.size()) steps[next++]();
        };
        app.run();
        d.onEmpty = nullptr;
        EXPECT_EQ(next, steps.size()) << "the program ended before all steps ran";
    }
};

} // namespace apptest
