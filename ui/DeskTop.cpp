/*
 * Builds the desktop group with a background view filling it, made either by the factory passed
 * through TDeskInit or as the standard pattern, and handles window cycling. The background draws
 * one pattern glyph over its whole extent in its palette's first colour.
 */
#include "ui/DeskTop.h"

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern) {
    growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw() {
    TDrawBuffer b;
    b.moveChar(0, pattern, static_cast<uint8_t>(getColor(1)), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

TPalette& TBackground::getPalette() const {
    static TPalette palette("\x01", 1);
    return palette;
}

TDeskTop::TDeskTop(const TRect& bounds) : TDeskInit(&TDeskTop::initBackground), TGroup(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    // A null factory falls back to the standard background; a factory that returns null leaves the
    // desktop without one.
    auto factory = createBackground ? createBackground : &TDeskTop::initBackground;
    if ((background = factory(getExtent())) != nullptr) insert(background);
}

TBackground* TDeskTop::initBackground(TRect r) {
    return new TBackground(r, defaultBkgrnd);
}

void TDeskTop::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
    case cmNext:
        // Cycling happens only when the current view agrees to give up the focus.
        if (valid(cmReleasedFocus)) selectNext(false);
        break;
    case cmPrev:
        // Moves the current view to just in front of the background.
        if (valid(cmReleasedFocus) && current) current->putInFrontOf(background);
        break;
    default:
        return;
    }
    clearEvent(event);
}
