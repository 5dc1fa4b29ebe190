#include "ui/DrawBuffer.h"

#include <algorithm>

namespace {
constexpr int kMaxWidth = 1024;

void setChar(TScreenCell& cell, char32_t ch) {
    cell.ch = ch;
    cell.half = TScreenCell::whole;
    cell.marks[0] = 0;
}
} // namespace

TDrawBuffer::TDrawBuffer() : cells_(kMaxWidth) {}

void TDrawBuffer::moveChar(int indent, char c, uint8_t attr, int count) {
    char32_t ch = c ? cp437ToUnicode(static_cast<uint8_t>(c)) : 0;
    for (int i = indent; i < indent + count && i < size(); ++i) {
        if (i < 0) continue;
        if (ch) setChar(cells_[i], ch);
        if (attr) cells_[i].attr = attr;
    }
}

void TDrawBuffer::putCluster(int x, const TextCluster& c, uint8_t attr, int limit) {
    auto put = [&](int at, TScreenCell::Half half) {
        if (at < 0 || at >= limit) return;
        TScreenCell& cell = cells_[at];
        if (attr) cell.attr = attr;
        // Half of a wide character that the edge cuts shows as a blank.
        const bool cut = (half == TScreenCell::leftHalf && x + 1 >= limit) ||
                         (half == TScreenCell::rightHalf && x < 0);
        if (cut) {
            cell.blank();
            return;
        }
        cell.ch = c.chars[0];
        cell.half = half;
        size_t m = 0;
        for (int i = 1; i < c.count && m < cell.marks.size(); ++i)
            cell.marks[m++] = c.chars[i];
        if (m < cell.marks.size()) cell.marks[m] = 0;
    };
    if (c.width == 2) {
        put(x, TScreenCell::leftHalf);
        put(x + 1, TScreenCell::rightHalf);
    } else if (c.width == 1) {
        put(x, TScreenCell::whole);
    }
}

int TDrawBuffer::moveStr(int indent, std::string_view text, uint8_t attr, int maxWidth) {
    int x = indent;
    const int limit = std::min(size(), indent + maxWidth);
    decodeClusters(text, [&](const TextCluster& c) {
        if (x < limit) putCluster(x, c, attr, limit);
        x += c.width;
    });
    return std::max(std::min(x, limit) - indent, 0);
}

int TDrawBuffer::moveCStr(int indent, std::string_view text, uint16_t attrs) {
    int x = indent;
    bool high = false;
    decodeClusters(text, [&](const TextCluster& c) {
        if (c.chars[0] == U'~' && c.count == 1) {
            high = !high;
            return;
        }
        if (x < size())
            putCluster(x, c, static_cast<uint8_t>(high ? attrs >> 8 : attrs & 0xFF), size());
        x += c.width;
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
    if (indent >= 0 && indent < size()) setChar(cells_[indent], ch);
}
