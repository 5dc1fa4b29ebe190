// Feeds random bytes as a packet's AREAS through the indexer as New Packet runs it: whatever the
// lines name, the program's own files stay as they were, no file is made outside the work
// directory or under a name with a control byte, and only the message file the packet brought
// is read.
#include "store/AreaList.h"
#include "store/Indexer.h"
#include "store/StoreReporter.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
using fuzz::check;

struct SilentReporter : StoreReporter {
    bool report(ReportKind, const std::string&) override { return false; }
    bool memoryLow() override { return false; }
};

const char* const ownFiles[][2] = {
    {"REPLIES", "R0\tnews\tBn\n"},
    {"R0.MSG", "\0\0\0\5hello"},
    {"KELVARA.SIG", "-- \nme\n"},
    {"KELVARA.DAT", "state"},
};

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            out.emplace_back(e->d_name);
        ::closedir(d);
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentReporter reporter;
    setStoreReporter(&reporter);
    static const std::string root = fuzz::scratchPrefix("fuzz_areas_names");
    static const std::string work = root + "/work";
    ::mkdir(root.c_str(), 0700);
    ::mkdir(work.c_str(), 0700);
    for (const auto& name : entries(work))
        if (name != "." && name != "..") std::remove((work + "/" + name).c_str());
    for (const auto& name : entries(root))
        if (name != "." && name != ".." && name != "work") std::remove((root + "/" + name).c_str());

    fuzz::putFile(work + "/AREAS", data, size);
    const std::string news = "#! rnews 16\nSubject: x\n\nbody\n";
    fuzz::putFile(work + "/0000001.MSG", news.data(), news.size());
    for (const auto& own : ownFiles) {
        const std::string bytes = own[0] == std::string("R0.MSG") ? std::string(own[1], 9) : own[1];
        fuzz::putFile(work + "/" + own[0], bytes.data(), bytes.size());
    }
    std::vector<std::string> brought{"AREAS", "0000001.MSG"};
    IndexOptions options;
    options.packetList = true;
    options.messageFiles = &brought;
    TAreaCollection areas;
    indexPacket(areas, work + "/P.BKM", work, "AREAS", options);

    for (const auto& own : ownFiles) {
        const std::string bytes = own[0] == std::string("R0.MSG") ? std::string(own[1], 9) : own[1];
        check(fuzz::fileText(work + "/" + own[0]) == bytes);
    }
    check(entries(root).size() == 3); // ".", ".." and the work directory
    for (const auto& name : entries(work))
        for (char c : name)
            check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    for (ccIndex i = 0; i < areas.getCount(); ++i) {
        const TAreaEntry& a = *areas.entry(i);
        check(a.msgPath.find('\0') == std::string::npos &&
              a.idxPath.find('\0') == std::string::npos);
        check(areaCount(a) == 0 || a.msgPath == work + "/0000001.MSG");
    }
    return 0;
}
