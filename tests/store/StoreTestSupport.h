// Helpers for the packet store's tests: a scratch directory, whole-file reading and writing, and
// a reporter that records what the store reports and answers its questions from a script.
#pragma once

#include "store/StoreReporter.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace storetest {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "storetest.XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::string str() const { return path.string(); }
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
