// A line of cells that a view fills before it writes it to the screen.
#pragma once

#include "ui/platform/ScreenCell.h"

#include <string_view>
#include <vector>

class TDrawBuffer {
  public:
    TDrawBuffer();

    // 'c' is a code page 437 byte (the framework's glyphs); an attribute of 0 keeps the cell's.
    void moveChar(int indent, char c, uint8_t attr, int count);
    // Stored text (UTF-8 or 8-bit, see decodeText); returns the number of cells written.
    int moveStr(int indent, std::string_view text, uint8_t attr, int maxWidth = 0x7FFF);
    // Like moveStr, '~' switches between the low byte (normal) and high byte (highlight) of attrs.
    int moveCStr(int indent, std::string_view text, uint16_t attrs);
    // A string of code page 437 glyph bytes.
    void moveGlyphs(int indent, std::string_view cp437, uint8_t attr);
    void moveBuf(int indent, const TScreenCell* source, int count);
    void putAttribute(int indent, uint8_t attr);
    void putChar(int indent, char32_t ch);

    const TScreenCell* data() const { return cells_.data(); }
    TScreenCell& operator[](int i) { return cells_[i]; }
    int size() const { return static_cast<int>(cells_.size()); }

  private:
    std::vector<TScreenCell> cells_;
};
