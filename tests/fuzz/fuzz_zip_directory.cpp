// Reads arbitrary bytes as the end of a ZIP archive: a packet comes from a remote host. Whatever
// is listed must lie inside the bytes.
#include "sys/ZipDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ZipEntry> entries;
    bool ok = readZipDirectory(bytes, entries);
    fuzz::check(ok || entries.empty());
    size_t names = 0;
    for (const ZipEntry& e : entries)
        names += e.name.size();
    // Every entry takes at least its 46-byte header and its name from the bytes.
    fuzz::check(names + 46 * entries.size() <= size);
    return 0;
}
