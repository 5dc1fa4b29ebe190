/*
 * Shows the part of a virtual area that starts at delta, and keeps delta, the scroll bars and the
 * cursor in step. A bar reports a change by broadcasting cmScrollBarChanged, which handleEvent
 * turns into scrollDraw and then setDelta. drawLock and drawFlag defer redraws: while the lock is
 * held, setDelta only sets the flag, and checkDraw draws once after the lock is released.
 */
#include "ui/Scroller.h"

#include "ui/ScrollBar.h"

#include <algorithm>

TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
    options |= ofSelectable;
    eventMask |= evBroadcast | evMouseWheel;
}

void TScroller::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    // The lock holds back setLimit's own redraw, so the view is drawn only once, at its new size.
    ++drawLock;
    setLimit(limit.x, limit.y);
    --drawLock;
    drawFlag = false;
    drawView();
}

void TScroller::checkDraw() {
    if (drawLock == 0 && drawFlag) {
        drawFlag = false;
        drawView();
    }
}

TPalette& TScroller::getPalette() const {
    static TPalette palette("\x06\x07", 2);
    return palette;
}

void TScroller::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        event.message.infoPtr != nullptr &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
        scrollDraw();
    } else if (event.what == evMouseWheel) {
        if (vScrollBar) {
            // With a vertical bar, the wheel moves the bar and delta follows the bar's
            // notification; without one, the wheel scrolls wheelSteps lines per notch directly.
            vScrollBar->setValue(vScrollBar->value +
                                 event.mouse.wheel * vScrollBar->arStep * TScrollBar::wheelSteps);
        } else {
            scrollTo(delta.x, delta.y + event.mouse.wheel * TScrollBar::wheelSteps);
        }
        clearEvent(event);
    }
}

void TScroller::setDelta(TPoint d) {
    if (d == delta) return;
    // The cursor stays on the same spot of the virtual area.
    setCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
    delta = d;
    if (drawLock != 0)
        drawFlag = true;
    else
        drawView();
}

void TScroller::scrollDraw() {
    TPoint d = delta;
    if (hScrollBar) d.x = hScrollBar->value;
    if (vScrollBar) d.y = vScrollBar->value;
    setDelta(d);
}

void TScroller::scrollTo(int x, int y) {
    // Each bar's setValue can lead back into setDelta; the lock turns those into a single draw in
    // checkDraw.
    ++drawLock;
    if (hScrollBar) hScrollBar->setValue(x);
    if (vScrollBar) vScrollBar->setValue(y);
    // An axis without a scroll bar keeps its delta here, within the bounds a bar would give.
    TPoint d{hScrollBar ? hScrollBar->value : std::clamp(x, 0, std::max(0, limit.x - size.x)),
             vScrollBar ? vScrollBar->value : std::clamp(y, 0, std::max(0, limit.y - size.y))};
    setDelta(d);
    --drawLock;
    checkDraw();
}

void TScroller::setLimit(int x, int y) {
    limit = {x, y};
    ++drawLock;
    // A bar's maximum is the limit minus the view size, and its page step is one less than the
    // view size: limit 100 with height 20 gives 0..80 and a page step of 19. A limit smaller than
    // the view gives 0..0, because setParams raises the maximum to the minimum.
    if (hScrollBar)
        hScrollBar->setParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar)
        vScrollBar->setParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
    // Without a bar, keep delta inside the new limit.
    TPoint d = delta;
    if (!hScrollBar) d.x = std::clamp(d.x, 0, std::max(0, x - size.x));
    if (!vScrollBar) d.y = std::clamp(d.y, 0, std::max(0, y - size.y));
    setDelta(d);
    --drawLock;
    checkDraw();
}

void TScroller::showSBar(TScrollBar* sBar) {
    if (!sBar) return;
    if (getState(sfActive | sfSelected))
        sBar->show();
    else
        sBar->hide();
}

void TScroller::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfActive | sfSelected)) {
        showSBar(hScrollBar);
        showSBar(vScrollBar);
    }
}
