/*
 * Splits the text into glyphs rather than bytes, then wraps it greedily by words, one screen row
 * at a time.
 */
#include "ui/StaticText.h"

#include "ui/FormatText.h"

#include <cstdarg>
#include <vector>

namespace {
// One shown character of the text; 'raw' is the byte when the character is a single byte.
struct Glyph {
    char32_t ch;
    char raw;
};

std::vector<Glyph> splitGlyphs(std::string_view s) {
    std::vector<Glyph> out;
    size_t pos = 0;
    decodeText(s, [&](char32_t ch, int n) {
        // Only single-byte characters keep raw, so bytes inside a multi-byte character never match
        // a space, '\n' or '\x03'.
        out.push_back({ch, n == 1 ? s[pos] : '\0'});
        pos += static_cast<size_t>(n);
    });
    return out;
}
} // namespace

TStaticText::TStaticText(const TRect& bounds, std::string_view aText)
    : TView(bounds), text(aText) {}

TPalette& TStaticText::getPalette() const {
    static TPalette palette("\x06", 1);
    return palette;
}

void TStaticText::getText(std::string& s) {
    s = text;
}

void TStaticText::draw() {
    uint8_t color = static_cast<uint8_t>(getColor(1));
    std::string s;
    getText(s);
    // Wrapping works on characters, so that a UTF-8 character takes one column.
    std::vector<Glyph> g = splitGlyphs(s);
    int l = static_cast<int>(g.size());
    int w = size.x;
    auto is = [&](int i, char c) { return i < l && g[i].raw == c; };
    int p = 0;
    bool center = false;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', color, w);
        if (p < l) {
            if (is(p, '\x03')) {
                center = true;
                ++p;
            }
            int i = p;
            int j;
            // Each pass skips spaces and takes one word, with j left at the start of that gap. It
            // stops when the text ends, a '\n' comes or the row is full.
            do {
                j = p;
                while (is(p, ' '))
                    ++p;
                while (p < l && !is(p, ' ') && !is(p, '\n'))
                    ++p;
            } while (p < l && p < i + w && !is(p, '\n'));
            // With width 10, "hello world" runs on to 11, so the row breaks back at j = 5 and
            // shows "hello". A single word longer than the row is cut at the width.
            if (p > i + w) p = j > i ? j : i + w;
            // Centring splits the spare columns: 5 glyphs in 10 columns start at column 2.
            int indent = center ? (w - p + i) / 2 : 0;
            for (int k = i; k < p; ++k) {
                b.putChar(indent + k - i, g[k].ch);
                b.putAttribute(indent + k - i, color);
            }
            // Spaces at the break are dropped so the next row starts with a word. A '\n' also ends
            // centring.
            while (is(p, ' '))
                ++p;
            if (is(p, '\n')) {
                center = false;
                ++p;
            }
        }
        writeLine(0, y, w, 1, b);
    }
}

TParamText::TParamText(const TRect& bounds) : TStaticText(bounds, "") {}

void TParamText::setText(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    text = vformatText(fmt, ap);
    va_end(ap);
    drawView();
}
