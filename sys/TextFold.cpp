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

namespace {
// Folds text whose only characters beyond ASCII are U+0080 to U+00FF (two-byte UTF-8 led by
// 0xC2 or 0xC3): none of them combines with what stands before it, each is its own composed
// form, and their case folding is a table. False, with 'out' as it was, for any other text (a
// combining mark is among the other characters).
bool appendFoldedLatin1(std::string& out, std::string_view text) {
    // Every character folds to as many bytes as it takes, or fewer.
    const size_t start = out.size();
    out.resize(start + text.size());
    char* w = out.data() + start;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            *w++ = b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
            continue;
        }
        const uint8_t next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
        if ((b != 0xC2 && b != 0xC3) || (next & 0xC0) != 0x80) {
            out.resize(start);
            return false;
        }
        ++i;
        const unsigned cp = (b & 0x1Fu) << 6 | (next & 0x3Fu);
        if (cp == 0xDF) {
            *w++ = 's'; // sharp s
            *w++ = 's';
            continue;
        }
        // The micro sign folds to small mu.
        const unsigned folded = cp == 0xB5                               ? 0x3BCu
                                : cp >= 0xC0 && cp <= 0xDE && cp != 0xD7 ? cp + 0x20
                                                                         : cp;
        *w++ = static_cast<char>(0xC0 | folded >> 6);
        *w++ = static_cast<char>(0x80 | (folded & 0x3F));
    }
    out.resize(static_cast<size_t>(w - out.data()));
    return true;
}
} // namespace

void appendFolded(std::string& out, std::string_view text) {
    if (isAsciiText(text)) {
        const size_t start = out.size();
        out.resize(start + text.size());
        char* w = out.data() + start;
        for (char c : text)
            *w++ = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return;
    }
    if (appendFoldedLatin1(out, text)) return;
    const std::string valid = validUtf8(text);
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
        static_cast<utf8proc_ssize_t>(valid.size()), &folded,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    if (n < 0) {
        out += valid; // cannot happen on valid UTF-8 but for lack of memory
        return;
    }
    out.append(reinterpret_cast<const char*>(folded), static_cast<size_t>(n));
    std::free(folded);
}

std::string foldText(std::string_view text) {
    std::string out;
    appendFolded(out, text);
    return out;
}
