// Shared pieces of the reading-session tests: a small folder packet made by the indexer, the
// reading position, a description of what the session shows, and scripts of keys.
#pragma once

#include "tests/reading/ReadingFixture.h"

#include "app/ReaderApp.h"
#include "reading/AreaDialog.h"
#include "reading/MsgListDialog.h"
#include "reading/MsgWindow.h"
#include "reading/ReadingSession.h"
#include "store/AreaList.h"
#include "store/Indexer.h"
#include "store/MessageOrder.h"
#include "store/SetupRecord.h"
#include "ui/Keys.h"

#include <cstring>
#include <iterator>

namespace sessiontest {

using namespace readingtest;

struct Msg {
    std::string subject;
    std::string date = "Tue, 05 Jul 1994 10:00:00 GMT";
};
struct Area {
    std::string name;
    std::vector<Msg> messages;
};

inline bool screenHas(THeadlessDriver& d, const std::string& text) {
    for (int y = 0; y < d.size().y; ++y)
        if (d.rowText(y).find(text) != std::string::npos) return true;
    return false;
}

// What the session shows when it waits for a key: "chooser N" (focused area), "list N" (focused
// message), "message N" (the message shown, 0-based), "start over?" (the question), or "other".
inline std::string describe(THeadlessDriver& d) {
    TView* top = TView::TheTopView;
    if (auto* a = dynamic_cast<TAreaDialog*>(top))
        return "chooser " + std::to_string(a->list->focused);
    if (auto* l = dynamic_cast<TMsgListDialog*>(top))
        return "list " + std::to_string(l->list->focused);
    if (auto* w = dynamic_cast<TMsgWindow*>(top)) return "message " + std::to_string(w->number - 1);
    return screenHas(d, "start over?") ? "start over?" : "other";
}

// One step of a script: what must be shown, and the key pressed then.
struct Step {
    std::string shown;
    uint16_t key;
};
inline uint16_t key(char c) {
    return keyCodeOfChar(static_cast<unsigned char>(c));
}

struct SessionTest : ScreenTest {
    TAreaCollection areas;
    int16_t areaIndex = 0;
    int16_t msgIndex = 0;
    std::string bookmark = dir + "/savedmsg.bkm";

    SessionTest() {
        // Folder sessions keep their marks in savedmsg.bkm of the folders directory.
        std::snprintf(setup.paths.foldersDir, sizeof setup.paths.foldersDir, "%s", dir.c_str());
        readMode = 1;
        sortKey = 2;
        setup.options.readingStyle = 0;
        setup.options.threadingStyle = 0;
    }

    // Writes the areas as folders (binary messages behind a 4-byte length) and indexes them.
    void makePacket(const std::vector<Area>& list) {
        std::string areasFile;
        for (size_t i = 0; i < list.size(); ++i) {
            char prefix[24];
            std::snprintf(prefix, sizeof prefix, "%07zu", i);
            areasFile += std::string(prefix) + "\t" + list[i].name + "\tBn\n";
            std::string bytes;
            for (const Msg& m : list[i].messages) {
                std::string text = "From: Ann <ann@example.com>\nSubject: " + m.subject +
                                   "\nDate: " + m.date + "\n\nAbout " + m.subject + ".\n";
                uint32_t n = static_cast<uint32_t>(text.size());
                bytes += static_cast<char>(n >> 24);
                bytes += static_cast<char>(n >> 16);
                bytes += static_cast<char>(n >> 8);
                bytes += static_cast<char>(n);
                bytes += text;
            }
            writeFile(dir + "/" + prefix + ".MSG", bytes);
        }
        writeFile(dir + "/AREAS", areasFile);
        ASSERT_EQ(indexPacket(areas, bookmark, dir, "AREAS"), 1);
    }

    // The mark bytes after the signature.
    std::string marks() {
        std::ifstream in(bookmark, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        return all.size() > 35 ? all.substr(35) : std::string();
    }
    void setMarks(const std::string& bytes) {
        std::fstream f(bookmark, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(35);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs a session through the script: each step checks what is shown and presses its key.
    void run(const std::vector<Step>& script) {
        std::vector<Stage> list;
        for (const Step& s : script)
            list.push_back([s](THeadlessDriver& drv) {
                EXPECT_EQ(describe(drv), s.shown);
                drv.postKey(s.key);
            });
        d.stages(std::move(list));
        runReadingSession(TReadingPosition{areaIndex, msgIndex}, areas);
        EXPECT_TRUE(d.onEmpty == nullptr) << "the session ended before its script";
        d.onEmpty = nullptr;
    }
};

} // namespace sessiontest
