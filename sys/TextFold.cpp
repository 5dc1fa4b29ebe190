#include "sys/TextFold.h"

#include "sys/TextDecode.h"

#include <cstdlib>
#include <utf8proc.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The text as valid UTF-8: stray bytes of 0x80 and above become their ISO-8859-1 characters.
std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 0x80) {
            out += text[i++];
            continue;
        }
        char32_t ch = 0;
        const int n = textdetail::utf8SequenceLength(text.substr(i), ch);
        if (n > 0) {
            out.append(text.substr(i, static_cast<size_t>(n)));
            i += static_cast<size_t>(n);
        } else {
            out += toUtf8(byte);
            ++i;
        }
    }
    return out;
}
} // namespace

bool isAsciiText(std::string_view text) {
    const char* s = text.data();
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= text.size(); i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))) != 0)
            return false;
#endif
    for (; i < text.size(); ++i)
        if (static_cast<uint8_t>(s[i]) >= 0x80) return false;
    return true;
}

std::string foldText(std::string_view text) {
    if (isAsciiText(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const std::string valid = validUtf8(text);
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
        static_cast<utf8proc_ssize_t>(valid.size()), &folded,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    if (n < 0) return valid; // cannot happen on valid UTF-8 but for lack of memory
    std::string out(reinterpret_cast<const char*>(folded), static_cast<size_t>(n));
    std::free(folded);
    return out;
}
