/*
 * Fills a fixed line of 1024 cells that views then write to the screen. Every writer clips to the
 * buffer and skips negative positions, so a text starting left of the line shows only its visible
 * part. Glyph bytes go through the code page 437 conversion; stored text is decoded by decodeText.
 */
#include "ui/DrawBuffer.h"

namespace {
constexpr int kMaxWidth = 1024;
}

TDrawBuffer::TDrawBuffer() : cells_(kMaxWidth) {}

void TDrawBuffer::moveChar(int indent, char c, uint8_t attr, int count) {
    // Byte 0 maps to no character, so a call with c = 0 and a nonzero attribute recolours cells
    // and keeps their text.
    char32_t ch = c ? cp437ToUnicode(static_cast<uint8_t>(c)) : 0;
    for (int i = indent; i < indent + count && i < size(); ++i) {
        if (i < 0) continue;
        if (ch) cells_[i].ch = ch;
        if (attr) cells_[i].attr = attr;
    }
}

int TDrawBuffer::moveStr(int indent, std::string_view text, uint8_t attr, int maxWidth) {
    int x = indent;
    // For moveStr(10, text, a, 5) the limit is 15; a longer text still advances x, but the result
    // is capped at 5.
    int limit = std::min(size(), indent + maxWidth);
    decodeText(text, [&](char32_t ch, int) {
        if (x >= 0 && x < limit) {
            cells_[x].ch = ch;
            if (attr) cells_[x].attr = attr;
        }
        ++x;
    });
    return std::min(x, limit) - indent;
}

int TDrawBuffer::moveCStr(int indent, std::string_view text, uint16_t attrs) {
    int x = indent;
    bool high = false;
    decodeText(text, [&](char32_t ch, int) {
        // Tildes take no cell: "~F~ile" fills 4 cells, with F in the high byte of attrs.
        if (ch == U'~') {
            high = !high;
            return;
        }
        if (x >= 0 && x < size()) {
            cells_[x].ch = ch;
            cells_[x].attr = static_cast<uint8_t>(high ? attrs >> 8 : attrs & 0xFF);
        }
        ++x;
    });
    return x - indent;
}

void TDrawBuffer::moveGlyphs(int indent, std::string_view cp437, uint8_t attr) {
    for (size_t i = 0; i < cp437.size(); ++i)
        moveChar(indent + static_cast<int>(i), cp437[i], attr, 1);
}

void TDrawBuffer::moveBuf(int indent, const TScreenCell* source, int count) {
    for (int i = 0; i < count; ++i)
        if (indent + i >= 0 && indent + i < size()) cells_[indent + i] = source[i];
}

void TDrawBuffer::putAttribute(int indent, uint8_t attr) {
    if (indent >= 0 && indent < size()) cells_[indent].attr = attr;
}

void TDrawBuffer::putChar(int indent, char32_t ch) {
    if (indent >= 0 && indent < size()) cells_[indent].ch = ch;
}
