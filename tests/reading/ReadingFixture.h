// Shared pieces of the reading tests: an application with the program's palette on a headless
// screen, a scratch directory, message files and index entries, and staged modal runs.
#pragma once

#include "frame/ReaderPalette.h"
#include "frame/StoreConnection.h"
#include "store/AreaList.h"
#include "tests/support/TestFiles.h"
#include "ui/DeskTop.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace readingtest {

using testfiles::writeFile;

// The message window's colours come from palette entries beyond the framework's 135.
struct TReaderTestApp : TApplication {
    // The store's failures reach the user as message boxes, as in the program.
    TReaderTestApp() { connectStoreReporter(); }
    TPalette& getPalette() const override { return readerPalette(appPalette); }
};

inline std::string makeScratchDir() {
    return testfiles::makeScratchDir("kvread");
}

// An index entry for the message at [offset, offset + length) of its file.
inline TIndexEntry makeEntry(int64_t offset, size_t length, std::string subject = "Subject",
                             std::string date = "Tue, 05 Jul 1994 10:00:00 GMT",
                             std::string lines = "12") {
    return TIndexEntry(offset, "", std::move(subject), "ann@example.com", std::move(date),
                       std::to_string(length), std::move(lines));
}

// Each row of the screen as last flushed: its text, then the attribute of every cell.
inline std::vector<std::string> screenRows(const THeadlessDriver& d) {
    std::vector<std::string> rows;
    for (int y = 0; y < d.size().y; ++y) {
        std::string row = d.rowText(y) + " |";
        for (int x = 0; x < d.size().x; ++x) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", d.attr(x, y));
            row += hex;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Whether the screen shows what drawing every view afresh shows: nothing stale, nothing drawn
// where its view is not.
inline ::testing::AssertionResult showsAFreshDrawing(THeadlessDriver& d) {
    std::vector<std::string> before = screenRows(d);
    TProgram::application->redrawScreen();
    std::vector<std::string> after = screenRows(d);
    for (size_t y = 0; y < after.size(); ++y) {
        if (y >= before.size() || before[y] != after[y])
            return ::testing::AssertionFailure()
                   << "row " << y << " shows\n  " << (y < before.size() ? before[y] : "")
                   << "\nwhere a fresh drawing has\n  " << after[y];
    }
    return ::testing::AssertionSuccess();
}

// One step of a modal run: looks at the screen and posts the next events.
using Stage = THeadlessDriver::Stage;

struct ScreenTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TReaderTestApp app;
    std::string dir = makeScratchDir();
    ~ScreenTest() override { std::filesystem::remove_all(dir); }
};

// A text with its blanks and line ends left out, to compare with a message box's text.
inline std::string squeeze(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

// The text inside the frame of the box on the screen, squeezed.
inline std::string boxText(const THeadlessDriver& drv) {
    const std::string bar = "\u2551";
    std::string out;
    for (int y = 0; y < drv.size().y; ++y) {
        std::string row = drv.rowText(y);
        size_t a = row.find(bar), b = row.rfind(bar);
        if (a != std::string::npos && a != b) out += row.substr(a + bar.size(), b - a - bar.size());
    }
    return squeeze(out);
}

} // namespace readingtest
