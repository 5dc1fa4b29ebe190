// Reads arbitrary bytes as a packet state file; whatever loads must be written and read back
// unchanged (titles cut to 79 bytes).
#include "store/AreaList.h"
#include "store/PacketState.h"
#include "store/StoreReporter.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {
// Shows nothing and never finds memory low.
struct SilentReporter : StoreReporter {
    bool report(ReportKind, const std::string&) override { return false; }
    bool memoryLow() override { return false; }
};

using fuzz::check;
} // namespace

// The store reporter is set again on every input, so the store's reports during both reads go to
// this silent one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentReporter reporter;
    setStoreReporter(&reporter);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    TPacketState state;
    TAreaCollection areas(30, 100);
    bool result = readPacketState(bytes, "KELVARA.DAT", state, areas);
    // A successful read must have loaded at least one area; only successful reads are written out
    // and compared.
    check(!result || areas.getCount() > 0);
    if (result) {
        TPacketState again;
        TAreaCollection reread(30, 100);
        // Passing the areas makes the written bytes carry them too, and the second read goes into
        // fresh objects, so nothing from the first read carries over.
        check(readPacketState(packetStateBytes(state, &areas), "KELVARA.DAT", again, reread));
        check(again.areaIndex == state.areaIndex && again.msgIndex == state.msgIndex &&
              again.packetName == state.packetName);
        check(reread.getCount() == areas.getCount());
        for (ccIndex i = 0; i < areas.getCount(); ++i) {
            const TAreaEntry& a = *areas.entry(i);
            const TAreaEntry& b = *reread.entry(i);
            // The reread title must equal the first title's first 79 bytes: a title of 100 bytes
            // comes back as its first 79, while one of 79 or fewer comes back whole.
            check(b.title == a.title.substr(0, 79) && b.msgPath == a.msgPath &&
                  b.idxPath == a.idxPath);
        }
    }
    return 0;
}
