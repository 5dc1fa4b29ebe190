// decodeHeaderWords on any header text: no crash, text without an encoded word comes back as it
// is, and decoding never brings a control character that the text did not have.
#include "store/HeaderWords.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string shown = decodeHeaderWords(text);
    if (text.find("=?") == std::string_view::npos) fuzz::check(shown == text);
    auto controls = [](std::string_view s) {
        return std::count_if(s.begin(), s.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    };
    fuzz::check(controls(shown) <= controls(text));
    return 0;
}
