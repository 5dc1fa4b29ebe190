/*
 * Maps stored bytes to display characters and screen columns: code page 437 glyphs for control
 * bytes and 0x7F, strict UTF-8 sequence checking for decodeText, grapheme cluster breaks and
 * cluster widths from utf8proc, and encoding one character as UTF-8.
 */
#include "sys/TextDecode.h"

#include <algorithm>
#include <utf8proc.h>

namespace {
// Code page 437: 0x00-0x1F and 0x7F-0xFF.
const char32_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                           0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                           0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                           0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Indexed by byte - 0x7F, so the 129 entries cover 0x7F through 0xFF.
const char32_t kHigh[129] = {
    0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB,
    0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3,
    0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB,
    0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E,
    0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565,
    0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590,
    0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
} // namespace

char32_t cp437ToUnicode(uint8_t byte) {
    if (byte < 0x20) return kLow[byte];
    if (byte < 0x7F) return byte;
    return kHigh[byte - 0x7F];
}

namespace textdetail {
int utf8SequenceLength(std::string_view s, char32_t& ch) {
    if (s.empty()) return 0;
    auto b0 = static_cast<uint8_t>(s[0]);
    int n;
    char32_t cp;
    // Lead bytes 0xC0 and 0xC1 could only begin overlong two-byte forms, and those past 0xF4 only
    // values above U+10FFFF, so they are rejected here.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is not a character, so the caller takes its lead
    // byte alone.
    if (s.size() < static_cast<size_t>(n)) return 0;
    for (int i = 1; i < n; ++i) {
        auto b = static_cast<uint8_t>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        // For E2 82 AC: cp starts at 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    // ch is written only on success and keeps its value otherwise.
    ch = cp;
    return n;
}

bool clusterBreak(char32_t prev, char32_t next, int& state) {
    // Plain ASCII letters, digits and punctuation always stand alone.
    if (prev >= 0x20 && prev < 0x7F && next >= 0x20 && next < 0x7F) {
        // Resetting the state keeps an earlier sequence from affecting the decision for the next
        // non-ASCII pair.
        state = 0;
        return true;
    }
    // The caller's state is passed through utf8proc's own integer type and copied back, so it
    // carries across calls.
    utf8proc_int32_t s = state;
    const bool brk = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev),
                                                      static_cast<utf8proc_int32_t>(next), &s);
    state = s;
    return brk;
}

// A cluster's width comes from its first character; a flag is two columns wide, a leading
// combining mark gets a blank inserted before it, and any other zero-width base takes no column.
void finishCluster(TextCluster& c) {
    const char32_t base = c.chars[0];
    const int w = charWidth(base);
    if (w > 0) {
        // A pair of regional indicators is a flag, shown two columns wide.
        const bool flag = base >= 0x1F1E6 && base <= 0x1F1FF && c.count > 1;
        c.width = flag ? 2 : w;
        return;
    }
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(base));
    if (category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME ||
        category == UTF8PROC_CATEGORY_MC) {
        // A mark with nothing before it to join is shown on a blank.
        const int keep = std::min(c.count, TextCluster::maxChars - 1);
        for (int i = keep; i > 0; --i)
            c.chars[i] = c.chars[i - 1];
        c.chars[0] = U' ';
        c.count = keep + 1;
        c.width = 1;
        return;
    }
    c.width = 0;
}
} // namespace textdetail

int charWidth(char32_t ch) {
    // ASCII skips the library lookup; values past U+10FFFF have no library data and count as one
    // column.
    if (ch >= 0x20 && ch < 0x7F) return 1;
    if (ch > 0x10FFFF) return 1;
    // The clamp keeps the result within 0 to 2.
    return std::clamp(utf8proc_charwidth(static_cast<utf8proc_int32_t>(ch)), 0, 2);
}

int textWidth(std::string_view text) {
    int w = 0;
    decodeClusters(text, [&](const TextCluster& c) { w += c.width; });
    return w;
}

int cstrLen(std::string_view text) {
    int w = 0;
    decodeClusters(text, [&](const TextCluster& c) {
        // Only a cluster that begins with '~' is skipped: "~F~ile" is 4 wide.
        if (c.chars[0] != U'~') w += c.width;
    });
    return w;
}

std::string toUtf8(char32_t ch) {
    std::string s;
    // For U+00E9 the two-byte branch gives C3 A9.
    if (ch < 0x80) {
        s += static_cast<char>(ch);
    } else if (ch < 0x800) {
        s += static_cast<char>(0xC0 | (ch >> 6));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        s += static_cast<char>(0xE0 | (ch >> 12));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (ch >> 18));
        s += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return s;
}
