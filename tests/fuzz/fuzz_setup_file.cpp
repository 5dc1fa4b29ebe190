// Random bytes as a setup file: the reader must never read or write outside the record or the
// palette, and what it accepts must be written back in the same layout.
#include "store/SetupRecord.h"

#include "ui/Palette.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the size of the palette in use, so that files whose length byte
    // differs from it are tried on every side.
    size_t paletteSize = size > 0 ? (data[0] % 3 == 0 ? 143 : data[0]) : 143;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty()) bytes.remove_prefix(1);

    SetupRecord record{};
    TPalette palette(std::string(paletteSize, '\x07'));
    int16_t areaIndex = 0, msgIndex = 0;
    if (readSetupBytes(bytes, record, palette, areaIndex, msgIndex) == SetupReadResult::rejected)
        return 0;
    if (palette.size() != static_cast<int>(paletteSize)) std::abort();
    for (const char* text : {record.paths.downloadDir, record.paths.uploadDir, record.paths.workDir,
                             record.paths.foldersDir, record.paths.editorPath})
        if (strnlen(text, 80) == 80) std::abort();
    if (strnlen(record.options.quoteChars, 3) == 3) std::abort();

    // Read back what is written: the same values.
    std::string written = setupFileBytes(record, palette, areaIndex, msgIndex);
    SetupRecord again{};
    TPalette paletteAgain(std::string(paletteSize, '\0'));
    int16_t a = 0, m = 0;
    if (readSetupBytes(written, again, paletteAgain, a, m) != SetupReadResult::accepted ||
        std::memcmp(&again.paths, &record.paths, sizeof record.paths) != 0 ||
        paletteAgain.bytes() != palette.bytes() || a != areaIndex || m != msgIndex)
        std::abort();
    return 0;
}
