// Helpers for the packet store's tests: a scratch directory, whole-file reading and writing, and
// a reporter that records what the store reports and answers its questions from a script.
#pragma once

#include "store/StoreReporter.h"
#include "tests/support/TestFiles.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace storetest {

using testfiles::readFile;
using testfiles::TempDir;
using testfiles::writeFile;

// Records every report; answers questions from 'answers' (false when it runs out).
struct RecordingReporter : StoreReporter {
    std::vector<std::string> texts;
    std::vector<ReportKind> kinds;
    std::deque<bool> answers;
    int ticks = 0;
    bool low = false;

    RecordingReporter() { setStoreReporter(this); }
    ~RecordingReporter() override { setStoreReporter(nullptr); }

    bool report(ReportKind kind, const std::string& text) override {
        kinds.push_back(kind);
        texts.push_back(text);
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void spinnerTick() override { ++ticks; }
    bool memoryLow() override { return low; }
};

} // namespace storetest
