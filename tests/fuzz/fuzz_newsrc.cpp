// Feeds random bytes to the .newsrc reader and checks that what it writes reads back the same,
// and that the unread numbers it gives are in order, in range and not marked read.
#include "sync/Newsrc.h"

#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Newsrc n = Newsrc::parse(bytes);
    std::string written = n.text();
    fuzz::check(Newsrc::parse(written).text() == written);
    for (const NewsrcLine& line : n.lines()) {
        if (!line.isGroup()) continue;
        uint64_t lo = line.read.empty() ? 1 : line.read.ranges().front().first;
        uint64_t hi = lo > UINT64_MAX - 1000 ? UINT64_MAX : lo + 1000;
        bool first = true;
        uint64_t last = 0;
        for (uint64_t m : line.read.missing(lo, hi, 50)) {
            fuzz::check(m >= lo && m <= hi && (first || m > last) && !line.read.contains(m));
            first = false;
            last = m;
        }
    }
    return 0;
}
