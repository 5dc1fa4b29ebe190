#include "ui/StaticText.h"

#include "ui/FormatText.h"

#include <cstdarg>
#include <vector>

namespace {
// One shown character (a grapheme cluster) of the text: where its bytes are, the column it starts
// at, and the byte when the character is a single byte.
struct Glyph {
    size_t from, bytes;
    int column;
    char raw;
};

std::vector<Glyph> splitGlyphs(std::string_view s) {
    std::vector<Glyph> out;
    size_t pos = 0;
    int column = 0;
    decodeClusters(s, [&](const TextCluster& c) {
        out.push_back({pos, c.bytes, column, c.bytes == 1 ? s[pos] : '\0'});
        pos += c.bytes;
        column += c.width;
    });
    out.push_back({pos, 0, column, '\0'}); // the end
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
    // Wrapping works on characters and the columns they take.
    std::vector<Glyph> g = splitGlyphs(s);
    int l = static_cast<int>(g.size()) - 1;
    auto columns = [&](int from, int to) { return g[to].column - g[from].column; };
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
            do {
                j = p;
                while (is(p, ' '))
                    ++p;
                while (p < l && !is(p, ' ') && !is(p, '\n'))
                    ++p;
            } while (p < l && columns(i, p) < w && !is(p, '\n'));
            if (columns(i, p) > w) {
                if (j > i) {
                    p = j;
                } else {
                    // A word wider than the line: cut where the line ends, but a path breaks
                    // after its last '/' that fits, so no directory or file name is split.
                    p = i + 1;
                    while (p < l && columns(i, p + 1) <= w)
                        ++p;
                    for (int k = p - 1; k > i; --k)
                        if (is(k, '/')) {
                            p = k + 1;
                            break;
                        }
                }
            }
            int indent = center ? (w - columns(i, p)) / 2 : 0;
            b.moveStr(indent, std::string_view(s).substr(g[i].from, g[p].from - g[i].from), color,
                      w - indent);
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
