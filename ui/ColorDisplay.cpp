/*
 * Shows a sample text in the palette attribute it points at, and edits that byte in place as
 * broadcasts from the selectors arrive. setColor announces the attribute with cmColorSet so the
 * selectors line up with it. The selectors answer with foreground or background changes, which
 * this view merges into the low or high nibble before redrawing.
 */
#include "ui/ColorDisplay.h"

#include "ui/ColorCommands.h"
#include "ui/Group.h"

TColorDisplay::TColorDisplay(const TRect& bounds, std::string_view aText)
    : TView(bounds), text(aText) {
    eventMask |= evBroadcast;
}

void TColorDisplay::draw() {
    uint8_t c = color ? *color : 0;
    if (c == 0) c = errorAttr;
    int step = textWidth(text);
    TDrawBuffer b;
    b.moveChar(0, ' ', c, size.x);
    // The step > 0 test stops an empty text from looping forever; the row is then left as blanks
    // in the attribute.
    for (int x = 0; step > 0 && x < size.x; x += step)
        b.moveStr(x, text, c, size.x - x);
    for (int y = 0; y < size.y; ++y)
        writeLine(0, y, size.x, 1, b);
}

void TColorDisplay::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what != evBroadcast || !color) return;
    uint8_t value = colorInfoByte(event.message.infoPtr);
    switch (event.message.command) {
    case cmColorBackgroundChanged:
        *color = static_cast<uint8_t>((*color & 0x0F) | ((value << 4) & 0xF0));
        drawView();
        break;
    case cmColorForegroundChanged:
        *color = static_cast<uint8_t>((*color & 0xF0) | (value & 0x0F));
        drawView();
        break;
    default:
        break;
    }
}

void TColorDisplay::setColor(uint8_t* aColor) {
    color = aColor;
    if (color) message(owner, evBroadcast, cmColorSet, colorInfo(*color));
    drawView();
}
