// Stored text decoded for display: UTF-8 where it is valid, ISO-8859-1 bytes and code page 437
// control glyphs otherwise, and the UTF-8 of one character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The character a PC shows for a code page 437 byte (framework glyphs and control bytes).
char32_t cp437ToUnicode(uint8_t byte);

// Decodes stored text for display: a valid UTF-8 sequence is one character, any other byte of
// 0x80 and above is its ISO-8859-1 character, a control byte is its code page 437 glyph.
// Calls 'out' once per character with the character and the number of bytes it took.
template <class F> void decodeText(std::string_view text, F&& out);

// Number of cells 'text' takes on the screen (one per character).
int textWidth(std::string_view text);
// Width of a text with '~' markers, which take no cells.
int cstrLen(std::string_view text);
// UTF-8 of one character.
std::string toUtf8(char32_t ch);

namespace textdetail {
// Length of the valid UTF-8 sequence at the head of s, or 0 when there is none.
int utf8SequenceLength(std::string_view s, char32_t& ch);
} // namespace textdetail

template <class F> void decodeText(std::string_view text, F&& out) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 0x20) {
            out(cp437ToUnicode(byte), 1);
            ++i;
        } else if (byte < 0x80) {
            out(static_cast<char32_t>(byte), 1);
            ++i;
        } else {
            char32_t ch = 0;
            int n = textdetail::utf8SequenceLength(text.substr(i), ch);
            if (n > 0) {
                out(ch, n);
                i += n;
            } else {
                out(static_cast<char32_t>(byte), 1); // ISO-8859-1
                ++i;
            }
        }
    }
}
