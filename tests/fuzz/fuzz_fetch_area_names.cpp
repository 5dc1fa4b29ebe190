// Holds the areas kelvara-sync fetch writes against New Packet's own reading of AREAS: random
// bytes, split at line feeds, are group and folder names; every area the packet builder writes
// must be listed by the indexer as it runs for New Packet, with no fault, its messages counted,
// and under a name of its own.
#include "store/AreaList.h"
#include "store/Indexer.h"
#include "store/StoreReporter.h"
#include "sync/PacketBuilder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
using fuzz::check;

struct CountingReporter : StoreReporter {
    int reports = 0;
    bool report(ReportKind, const std::string&) override {
        ++reports;
        return false;
    }
    bool memoryLow() override { return false; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CountingReporter reporter;
    setStoreReporter(&reporter);
    reporter.reports = 0;
    static const std::string root = fuzz::scratchPrefix("fuzz_fetch_area_names");
    ::mkdir(root.c_str(), 0700);

    std::vector<std::string> names;
    std::string input(reinterpret_cast<const char*>(data), size);
    for (size_t p = 0; p <= input.size() && names.size() < 40;) {
        size_t end = input.find('\n', p);
        if (end == std::string::npos) end = input.size();
        names.push_back(input.substr(p, end - p));
        p = end + 1;
    }

    PacketBuilder packet;
    std::string error;
    check(packet.open(root, error));
    std::vector<std::string> files;
    for (size_t i = 0; i < names.size(); ++i) {
        size_t area = packet.addArea(names[i], i % 2 ? 'b' : 'u');
        check(packet.addMessage(area, "Subject: x\n\nbody\n", error));
        files.push_back(std::string(7 - std::to_string(i + 1).size(), '0') + std::to_string(i + 1) +
                        ".MSG");
    }
    check(packet.writeAreas(error));

    const std::string dir = packet.directory();
    IndexOptions options;
    options.packetList = true;
    options.messageFiles = &files;
    bool corrupt = true;
    options.listCorrupt = &corrupt;
    TAreaCollection areas;
    check(indexPacket(areas, dir + "/P.BKM", dir, "AREAS", options) == 1);
    check(!corrupt && reporter.reports == 0);
    check(static_cast<size_t>(areas.getCount()) == names.size());
    std::set<std::string> shown;
    for (ccIndex i = 0; i < areas.getCount(); ++i) {
        check(areaCount(*areas.entry(i)) == 1);
        check(shown.insert(std::string(areaName(*areas.entry(i)))).second);
    }

    // What the indexer made beside the builder's own files.
    std::vector<std::string> made;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && (name.substr(name.size() - 4) == ".IDX" ||
                                    name.substr(name.size() - 4) == ".idx" || name == "P.BKM"))
                made.push_back(name);
        }
        ::closedir(d);
    }
    for (const std::string& name : made)
        ::unlink((dir + "/" + name).c_str());
    return 0;
}
