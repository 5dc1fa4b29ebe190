/*
 * Keeps an integer value within minVal..maxVal and shows it as an indicator cell between the two
 * arrow cells. Clicks, drags, wheel notches and keys all become new values through scrollStep and
 * setValue. setValue goes through setParams, which clamps, redraws and calls scrollDraw to
 * broadcast cmScrollBarChanged to the owner, but only when the value really changed. The
 * constructor picks the orientation once, from the width.
 */
#include "ui/ScrollBar.h"

#include "ui/Group.h"
#include "ui/Keys.h"

#include <algorithm>
#include <cstring>

// Shared by every scroll bar and also read by TScroller for its own wheel handling.
int TScrollBar::wheelSteps = 3;

namespace {
constexpr char vChars[5] = {'\x1E', '\x1F', '\xB1', '\xFE', '\xB2'};
constexpr char hChars[5] = {'\x11', '\x10', '\xB1', '\xFE', '\xB2'};

} // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    // A width of 1 makes a vertical bar that moves with its owner's right edge and stretches in
    // height; any other width makes a horizontal bar that moves with the bottom edge and stretches
    // in width.
    if (size.x == 1) {
        growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
        std::memcpy(chars, vChars, sizeof chars);
    } else {
        growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        std::memcpy(chars, hChars, sizeof chars);
    }
    eventMask |= evMouseWheel;
}

void TScrollBar::draw() {
    drawPos(getPos());
}

void TScrollBar::drawPos(int pos) {
    TDrawBuffer b;
    // s is the index of the last cell, where the forward arrow goes.
    int s = getSize() - 1;
    b.moveChar(0, chars[0], static_cast<uint8_t>(getColor(2)), 1);
    // An empty range fills the whole track with the last glyph and shows no indicator.
    if (maxVal == minVal) {
        b.moveChar(1, chars[4], static_cast<uint8_t>(getColor(1)), s - 1);
    } else {
        b.moveChar(1, chars[2], static_cast<uint8_t>(getColor(1)), s - 1);
        b.moveChar(pos, chars[3], static_cast<uint8_t>(getColor(3)), 1);
    }
    b.moveChar(s, chars[1], static_cast<uint8_t>(getColor(2)), 1);
    writeBuf(0, 0, size.x, size.y, b);
}

int TScrollBar::getPos() const {
    // The long keeps maxVal - minVal from overflowing. Rounded scaling puts the indicator in cells
    // 1..getSize()-2: with range 0..100, value 50 and length 20, (50*17+50)/100 = 9, so the
    // indicator sits at cell 10.
    long r = static_cast<long>(maxVal) - minVal;
    if (r <= 0) return 1;
    return static_cast<int>((static_cast<long>(value - minVal) * (getSize() - 3) + (r >> 1)) / r) +
           1;
}

int TScrollBar::getSize() const {
    return std::max(3, size.x == 1 ? size.y : size.x);
}

TPalette& TScrollBar::getPalette() const {
    static TPalette palette("\x04\x05\x05", 3);
    return palette;
}

int TScrollBar::getPartCode(TPoint mouse, int pos) const {
    TRect extent = getExtent();
    // Grown by one cell, so a press just beside the bar still counts while repeating or dragging.
    extent.grow(1, 1);
    if (!extent.contains(mouse)) return -1;
    int mark = size.x == 1 ? mouse.y : mouse.x;
    if (mark == pos) return sbIndicator;
    int part;
    if (mark < 1)
        part = sbLeftArrow;
    else if (mark < pos)
        part = sbPageLeft;
    else if (mark < getSize() - 1)
        part = sbPageRight;
    else
        part = sbRightArrow;
    // Horizontal parts are 0..3, and a vertical bar adds 4. That keeps bit 0 (forward) and bit 1
    // (page), which scrollStep reads.
    return size.x == 1 ? part + 4 : part;
}

void TScrollBar::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        // The owner hears of the click before any value changes.
        message(owner, evBroadcast, cmScrollBarClicked, this);
        TRect extent = getExtent();
        extent.grow(1, 1);
        int p = getPos();
        int s = getSize() - 1;
        int clickPart = getPartCode(makeLocal(event.mouse.where), p);
        if (clickPart != sbIndicator) {
            // Arrows and page areas step while the button is held over them.
            do {
                // The part is recomputed against the current indicator position, so holding on a
                // page area stops once the indicator reaches the mouse.
                if (getPartCode(makeLocal(event.mouse.where), getPos()) == clickPart)
                    setValue(value + scrollStep(clickPart));
            } while (mouseEvent(event, evMouseAuto));
        } else {
            bool tracking = false;
            do {
                TPoint mouse = makeLocal(event.mouse.where);
                // Dragging counts only inside the grown extent; outside it, the indicator goes
                // back to the value's position.
                tracking = extent.contains(mouse);
                int i;
                if (tracking)
                    i = std::clamp(size.x == 1 ? mouse.y : mouse.x, 1, std::max(1, s - 1));
                else
                    i = getPos();
                if (i != p) {
                    drawPos(i);
                    p = i;
                }
            } while (mouseEvent(event, evMouseMove));
            // The last cell is mapped back with rounding. Length 20 gives s = 17 cells of travel,
            // so p = 10 over range 0..100 becomes (9*100+8)/17 = 53. A release outside leaves the
            // value alone, and drawView puts the indicator back.
            if (tracking && s > 2) {
                s -= 2;
                setValue(static_cast<int>(
                             (static_cast<long>(p - 1) * (static_cast<long>(maxVal) - minVal) +
                              (s >> 1)) /
                             s) +
                         minVal);
            }
            drawView();
        }
        clearEvent(event);
        break;
    }
    case evMouseWheel:
        // Each notch moves arStep * wheelSteps, so a wheel value of -1 with arStep 1 moves back 3.
        setValue(value + event.mouse.wheel * arStep * wheelSteps);
        clearEvent(event);
        break;
    case evKeyDown: {
        // A hidden bar ignores keys. A height of 1 selects the horizontal keys. An unknown key
        // returns at once and leaves the event uncleared for others.
        if (!(state & sfVisible)) break;
        int clickPart = sbIndicator;
        int i = value;
        uint16_t key = event.keyDown.keyCode;
        if (size.y == 1) {
            switch (key) {
            case kbLeft:
                clickPart = sbLeftArrow;
                break;
            case kbRight:
                clickPart = sbRightArrow;
                break;
            case kbCtrlLeft:
                clickPart = sbPageLeft;
                break;
            case kbCtrlRight:
                clickPart = sbPageRight;
                break;
            case kbHome:
                i = minVal;
                break;
            case kbEnd:
                i = maxVal;
                break;
            default:
                return;
            }
        } else {
            switch (key) {
            case kbUp:
                clickPart = sbUpArrow;
                break;
            case kbDown:
                clickPart = sbDownArrow;
                break;
            case kbPgUp:
                clickPart = sbPageUp;
                break;
            case kbPgDn:
                clickPart = sbPageDown;
                break;
            case kbCtrlPgUp:
                i = minVal;
                break;
            case kbCtrlPgDn:
                i = maxVal;
                break;
            default:
                return;
            }
        }
        clearEvent(event);
        // Arrow and page keys step from the current value, while the end keys set minVal or maxVal
        // directly; setValue clamps both.
        if (clickPart != sbIndicator) i = value + scrollStep(clickPart);
        setValue(i);
        break;
    }
    default:
        break;
    }
}

void TScrollBar::scrollDraw() {
    message(owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::scrollStep(int part) {
    // sbPageDown (7) has both bits set and gives +pgStep; sbUpArrow (4) has neither and gives
    // -arStep.
    int step = (part & 2) ? pgStep : arStep;
    return (part & 1) ? step : -step;
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
    // A maximum below the minimum is raised to it, and then the value is clamped: setParams(150,
    // 0, 100, ...) stores 100.
    aMax = std::max(aMax, aMin);
    aValue = std::clamp(aValue, aMin, aMax);
    int oldValue = value;
    // Redraws only on a real change, and notifies only when the value moved, so a change of range
    // alone sends no cmScrollBarChanged. The steps are stored in every case.
    if (oldValue != aValue || minVal != aMin || maxVal != aMax) {
        value = aValue;
        minVal = aMin;
        maxVal = aMax;
        drawView();
        if (oldValue != aValue) scrollDraw();
    }
    pgStep = aPgStep;
    arStep = aArStep;
}

void TScrollBar::setRange(int aMin, int aMax) {
    setParams(value, aMin, aMax, pgStep, arStep);
}

void TScrollBar::setStep(int aPgStep, int aArStep) {
    setParams(value, minVal, maxVal, aPgStep, aArStep);
}

void TScrollBar::setValue(int aValue) {
    setParams(aValue, minVal, maxVal, pgStep, arStep);
}
