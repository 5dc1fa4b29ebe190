// Shared pieces of the exchange tests: a headless application with a scratch directory laid out
// as a setup (download, upload and work directories), the current packet name, whole files,
// stand-in programs on PATH, and an answerer for the message boxes the operations show.
#pragma once

#include "app/ReaderApp.h"
#include "frame/PacketNameView.h"
#include "replies/ReplyPacket.h"
#include "store/SetupRecord.h"
#include "tests/support/TestFiles.h"
#include "ui/Dialog.h"
#include "ui/FileDialog.h"
#include "ui/Program.h"
#include "ui/StaticText.h"
#include "ui/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace repliestest {

using testfiles::readFile;
using testfiles::writeFile;

namespace fs = std::filesystem;

inline void writeScript(const std::string& path, const std::string& body) {
    writeFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

inline void setField(char (&field)[80], const std::string& text) {
    std::snprintf(field, sizeof field, "%s", text.c_str());
}

// Every file below a directory with its bytes, and every link with its target, one line each by
// relative path: two snapshots are equal only when nothing in the tree changed. A subdirectory
// named 'skip' is left out.
inline std::string snapshot(const std::string& root, const std::string& skip = "") {
    auto escaped = [](const std::string& bytes) {
        std::string out;
        for (char c : bytes)
            out += c == '\n'   ? std::string("\\n")
                   : c == '\\' ? std::string("\\\\")
                               : std::string(1, c);
        return out;
    };
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        if (!skip.empty() && rel == skip) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink())
            lines.push_back("L " + rel + " -> " + fs::read_symlink(it->path()).string());
        else if (it->is_directory())
            lines.push_back("D " + rel);
        else
            lines.push_back("F " + rel + " " + escaped(readFile(it->path().string())));
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (auto& l : lines)
        out += l + "\n";
    return out;
}

// The text of the message box in front, or empty when none is.
inline std::string boxText() {
    auto* dialog = dynamic_cast<TDialog*>(TView::TheTopView);
    if (!dialog) return {};
    std::string text;
    dialog->forEach([&](TView* v) {
        if (auto* s = dynamic_cast<TStaticText*>(v)) text = s->text;
    });
    return text;
}

struct ExchangeTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;
    std::string dir;
    std::string download, upload, work;
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The texts of the message boxes shown, in order; each is answered by 'answer' (the default
    // button when it gives 0).
    std::vector<std::string> boxes;
    std::function<uint16_t(const std::string&)> answer;
    // What a file dialog is given each time it waits: the next name typed and Enter; Cancel
    // when none is left. 'dialogDirectory' is where the dialog was when it last waited.
    std::vector<std::string> choices;
    std::string dialogDirectory;

    ExchangeTest() {
        char name[] = "/tmp/kvexchXXXXXX";
        dir = mkdtemp(name);
        download = dir + "/download";
        upload = dir + "/upload";
        work = dir + "/work";
        for (const auto& p : {download, upload, work})
            fs::create_directories(p);
        setup = SetupRecord{};
        setField(setup.paths.downloadDir, download);
        setField(setup.paths.uploadDir, upload);
        setField(setup.paths.workDir, work);
        packetNameView = new TPacketNameView(TRect(66, 0, 80, 1));
        repliesChanged = false;
        d.onEmpty = [this](THeadlessDriver& drv) { answerBox(drv); };
    }
    ~ExchangeTest() override {
        d.onEmpty = nullptr;
        delete packetNameView;
        packetNameView = nullptr;
        repliesChanged = false;
        ::setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(dir);
    }

    void answerBox(THeadlessDriver& drv) {
        if (auto* files = dynamic_cast<TFileDialog*>(TView::TheTopView)) {
            dialogDirectory = files->directory;
            if (choices.empty()) {
                drv.postEvent(TEvent::command(cmCancel));
            } else {
                drv.postText(choices.front());
                drv.postKey(0x1C0D);
                choices.erase(choices.begin());
            }
            return;
        }
        std::string text = boxText();
        if (text.empty()) {
            ADD_FAILURE() << "waiting for input with no message box in front";
            drv.postEvent(TEvent::command(cmCancel));
            return;
        }
        boxes.push_back(text);
        uint16_t command = answer ? answer(text) : 0;
        if (command)
            drv.postEvent(TEvent::command(command));
        else
            drv.postKey(0x1C0D); // Enter: the default button
    }

    // A directory of stand-in programs put in front of PATH.
    std::string binDir() {
        std::string bin = dir + "/bin";
        fs::create_directories(bin);
        ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
        return bin;
    }
};

} // namespace repliestest
