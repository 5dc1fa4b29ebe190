// Stored text decoded for display: UTF-8 where it is valid, ISO-8859-1 bytes and code page 437
// control glyphs otherwise; its grapheme clusters and the screen columns each takes; the UTF-8 of
// one character. The one measure of text on the screen.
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

// Columns one character takes, as wcwidth does under a UTF-8 locale: 0 for combining marks and
// other zero-width characters, 2 for East Asian wide characters and emoji, 1 otherwise.
int charWidth(char32_t ch);

// One user-perceived character (a grapheme cluster): a base and the marks, joiners and
// modifiers that go with it, and the columns it takes on the screen.
struct TextCluster {
    static constexpr int maxChars = 8; // characters past this many are dropped from 'chars'
    char32_t chars[maxChars];
    int count = 0;
    // 1 or 2; 0 for a cluster of format characters alone (a byte order mark), which shows as
    // nothing. A mark without a base is shown on a blank, which 'chars' then starts with.
    int width = 0;
    size_t bytes = 0; // stored bytes it took
};

// Calls 'out' once per grapheme cluster of the decoded text (Unicode text segmentation).
template <class F> void decodeClusters(std::string_view text, F&& out);

// Number of screen columns 'text' takes.
int textWidth(std::string_view text);
// Width of a text with '~' markers, which take no cells.
int cstrLen(std::string_view text);
// UTF-8 of one character.
std::string toUtf8(char32_t ch);

namespace textdetail {
// Length of the valid UTF-8 sequence at the head of s, or 0 when there is none.
int utf8SequenceLength(std::string_view s, char32_t& ch);
// Whether a cluster boundary lies between 'prev' and 'next'; 'state' carries what the rules
// need to remember (0 at the start of a text).
bool clusterBreak(char32_t prev, char32_t next, int& state);
// Sets the width of a complete cluster (and puts a blank under a lone mark).
void finishCluster(TextCluster& c);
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

template <class F> void decodeClusters(std::string_view text, F&& out) {
    TextCluster c;
    char32_t prev = 0;
    int state = 0;
    decodeText(text, [&](char32_t ch, int n) {
        if (c.count > 0 && textdetail::clusterBreak(prev, ch, state)) {
            textdetail::finishCluster(c);
            out(static_cast<const TextCluster&>(c));
            c.count = 0;
            c.bytes = 0;
        }
        if (c.count < TextCluster::maxChars) c.chars[c.count++] = ch;
        c.bytes += static_cast<size_t>(n);
        prev = ch;
    });
    if (c.count > 0) {
        textdetail::finishCluster(c);
        out(static_cast<const TextCluster&>(c));
    }
}
