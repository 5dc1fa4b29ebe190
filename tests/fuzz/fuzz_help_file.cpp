// Reads random bytes as a compiled help file: a file refused says why and holds no topic; every
// topic of a file taken lays out at any width, and its cross-references point into its lines.
#include "tests/fuzz/FuzzSupport.h"
#include "ui/HelpFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {
using fuzz::check;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    THelpFile file;
    if (!file.loadBytes(bytes)) {
        check(!file.isValid() && !file.errorText().empty());
        check(!file.hasTopic(1000));
        return 0;
    }
    check(file.isValid());
    // The program's contexts and the ends of the range.
    for (uint32_t context = 0; context <= 0xFFFF;
         context = context < 2000 ? context + 1 : context * 2 + 1) {
        if (!file.hasTopic(static_cast<uint16_t>(context))) continue;
        std::unique_ptr<THelpTopic> topic(file.getTopic(static_cast<uint16_t>(context)));
        check(topic != nullptr);
        for (int width : {0, 1, 7, 78}) {
            topic->setWidth(width);
            const int lines = topic->numLines();
            for (int i = 0; i < lines && i < 200; ++i)
                (void)topic->getLine(i);
            for (int r = 0; r < topic->getNumCrossRefs(); ++r) {
                TPoint loc{};
                int length = 0;
                uint16_t ref = 0;
                check(topic->getCrossRef(r, loc, length, ref));
                check(loc.y >= 0 && loc.y < lines && loc.x >= 0 && length >= 0);
            }
        }
    }
    return 0;
}
