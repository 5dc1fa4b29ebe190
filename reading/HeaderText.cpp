/*
 * Draws one header row in its colour pair, blanking the whole row first.
 */
#include "reading/HeaderText.h"

#include "ui/platform/ScreenCell.h"

THeaderText::THeaderText(const TRect& bounds, std::string_view aText, uint16_t aColorPair)
    : TStaticText(bounds, aText), colorPair(aColorPair) {}

TPalette& THeaderText::getPalette() const {
    // The colour numbers of the pair are the message window's own entries.
    static TPalette palette("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D", 13);
    return palette;
}

void THeaderText::draw() {
    uint16_t colors = getColor(colorPair);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<uint8_t>(colors & 0xFF), size.x);
    // cstrLen counts the shown columns without '~'; a text of 132 bytes or more is drawn only when
    // that width is less than the row's.
    if (text.size() < maxText || cstrLen(text) < size.x) b.moveCStr(1, text, colors);
    writeLine(0, 0, size.x, size.y, b);
}
