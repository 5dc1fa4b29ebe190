// Moving and resizing a view with the mouse or the keyboard.
#include "ui/Group.h"
#include "ui/Keys.h"

namespace {
void moveGrow(TView* v, TPoint p, TPoint s, const TRect& limits, TPoint minSize, TPoint maxSize,
              uint8_t mode) {
    s.x = std::clamp(s.x, minSize.x, std::max(minSize.x, maxSize.x));
    s.y = std::clamp(s.y, minSize.y, std::max(minSize.y, maxSize.y));
    p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
    p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
    if (mode & dmLimitLoX) p.x = std::max(p.x, limits.a.x);
    if (mode & dmLimitLoY) p.y = std::max(p.y, limits.a.y);
    if (mode & dmLimitHiX) p.x = std::min(p.x, limits.b.x - s.x);
    if (mode & dmLimitHiY) p.y = std::min(p.y, limits.b.y - s.y);
    TRect r(p, p + s);
    v->locate(r);
}

void change(uint8_t mode, TPoint delta, TPoint& p, TPoint& s, uint16_t ctrlState) {
    if ((mode & dmDragMove) && !(ctrlState & kbShift))
        p += delta;
    else if ((mode & dmDragGrow) && (ctrlState & kbShift))
        s += delta;
}
} // namespace

void TView::dragView(TEvent& event, uint8_t mode, TRect& limits, TPoint minSize, TPoint maxSize) {
    setState(sfDragging, true);
    if (event.what == evMouseDown) {
        if (mode & dmDragMove) {
            TPoint p = origin - event.mouse.where;
            do {
                event.mouse.where += p;
                moveGrow(this, event.mouse.where, size, limits, minSize, maxSize, mode);
                event.mouse.where -= p;
            } while (mouseEvent(event, evMouseMove));
        } else {
            TPoint p = size - event.mouse.where;
            do {
                event.mouse.where += p;
                moveGrow(this, origin, event.mouse.where, limits, minSize, maxSize, mode);
                event.mouse.where -= p;
            } while (mouseEvent(event, evMouseMove));
        }
    } else {
        TRect saveBounds = getBounds();
        do {
            TPoint p = origin;
            TPoint s = size;
            keyEvent(event);
            uint16_t ctrl = event.keyDown.controlKeyState;
            switch (event.keyDown.keyCode) {
            case kbLeft:
                change(mode, {-1, 0}, p, s, ctrl);
                break;
            case kbRight:
                change(mode, {1, 0}, p, s, ctrl);
                break;
            case kbUp:
                change(mode, {0, -1}, p, s, ctrl);
                break;
            case kbDown:
                change(mode, {0, 1}, p, s, ctrl);
                break;
            case kbCtrlLeft:
                change(mode, {-8, 0}, p, s, ctrl);
                break;
            case kbCtrlRight:
                change(mode, {8, 0}, p, s, ctrl);
                break;
            case kbHome:
                p.x = limits.a.x;
                break;
            case kbEnd:
                p.x = limits.b.x - s.x;
                break;
            case kbPgUp:
                p.y = limits.a.y;
                break;
            case kbPgDn:
                p.y = limits.b.y - s.y;
                break;
            default:
                break;
            }
            moveGrow(this, p, s, limits, minSize, maxSize, mode);
        } while (event.keyDown.keyCode != kbEsc && event.keyDown.keyCode != kbEnter);
        if (event.keyDown.keyCode == kbEsc) locate(saveBounds);
    }
    setState(sfDragging, false);
}
