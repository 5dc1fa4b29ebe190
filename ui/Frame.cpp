/*
 * Draws a window's border. The top line carries the title, the window number and the close and
 * zoom icons; the sides are plain, and the bottom line carries the resize mark. Lines are double
 * when the frame is active and single otherwise. Mouse presses on the top line close the window on
 * release over the close icon, zoom it by double click or the zoom icon, or start a move. A press
 * on the bottom-right corner starts a resize. Changes to the active or dragging state trigger a
 * redraw.
 */
#include "ui/Frame.h"

#include "ui/Group.h"
#include "ui/Window.h"
#include "ui/platform/ScreenCell.h"

#include <algorithm>
#include <string_view>

namespace {
// Corners and lines, code page 437: top-left, horizontal, top-right, vertical, bottom-left,
// bottom-right.
constexpr std::string_view singleLine = "\xDA\xC4\xBF\xB3\xC0\xD9";
constexpr std::string_view doubleLine = "\xC9\xCD\xBB\xBA\xC8\xBC";

constexpr std::string_view closeIcon = "[\xFE]";
constexpr std::string_view zoomIcon = "[\x18]";
constexpr std::string_view unZoomIcon = "[\x12]";
constexpr std::string_view dragIcon = "\xC4\xD9";

// An icon: brackets in the frame's colour, the symbol highlighted.
void putIcon(TDrawBuffer& b, int x, std::string_view glyphs, uint16_t attrs) {
    // The low byte colours the brackets and the high byte colours the middle glyph, so each icon
    // must be three characters.
    auto normal = static_cast<uint8_t>(attrs & 0xFF);
    auto high = static_cast<uint8_t>(attrs >> 8);
    b.moveGlyphs(x, glyphs, normal);
    b.moveChar(x + 1, glyphs[1], high, 1);
}

bool onCloseIcon(TPoint m) {
    // Columns 2 to 4 of the top row, where draw() places the close icon.
    return m.y == 0 && m.x >= 2 && m.x <= 4;
}
} // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast | evMouseUp;
}

void TFrame::draw() {
    if (size.x <= 0 || size.y <= 0) return;
    uint16_t cFrame, cTitle;
    bool active = false;
    // Each colour value is used as two attributes after getColor: the low byte for the lines, the
    // high byte for icon symbols. Dragging takes precedence over active.
    if (state & sfDragging) {
        cFrame = 0x0505;
        cTitle = 0x0005;
    } else if (!(state & sfActive)) {
        cFrame = 0x0101;
        cTitle = 0x0002;
    } else {
        cFrame = 0x0503;
        cTitle = 0x0004;
        active = true;
    }
    cFrame = getColor(cFrame);
    cTitle = getColor(cTitle);
    auto frameAttr = static_cast<uint8_t>(cFrame & 0xFF);
    std::string_view g = active ? doubleLine : singleLine;
    auto* win = dynamic_cast<TWindow*>(owner);
    uint8_t flags = win ? win->flags : 0;
    int width = size.x;

    TDrawBuffer b;
    b.moveChar(0, g[1], frameAttr, width);
    b.moveChar(0, g[0], frameAttr, 1);
    b.moveChar(width - 1, g[2], frameAttr, 1);
    if (win) {
        // Example: width 40 with close and zoom icons and window number 3 leaves 40 - 10 - 6 - 4 =
        // 20 cells for the title.
        int room = width - 10;
        if (flags & (wfClose | wfZoom)) room -= 6;
        if (win->number > 0 && win->number < 10) {
            room -= 4;
            // With a zoom icon at columns width-5 to width-3, the number moves left to width-7.
            int x = width - ((flags & wfZoom) ? 7 : 3);
            if (x > 0) b.moveChar(x, static_cast<char>('0' + win->number), frameAttr, 1);
        }
        std::string title = win->getTitle(room);
        int l = std::max(0, std::min(textWidth(title), width - 10));
        if (!title.empty() && l > 0) {
            // Centred with a blank in the title colour on each side. Example: width 40, title
            // "Edit": it starts at 18, with blanks at 17 and 22.
            int x = (width - l) / 2;
            b.moveChar(x - 1, ' ', static_cast<uint8_t>(cTitle), 1);
            b.moveStr(x, title, static_cast<uint8_t>(cTitle), l);
            b.moveChar(x + l, ' ', static_cast<uint8_t>(cTitle), 1);
        }
        if (active) {
            if (flags & wfClose) putIcon(b, 2, closeIcon, cFrame);
            if (flags & wfZoom) {
                TPoint minSize, maxSize;
                win->sizeLimits(minSize, maxSize);
                // Shows the unzoom icon when the window is already at its maximum size.
                putIcon(b, width - 5, win->size == maxSize ? unZoomIcon : zoomIcon, cFrame);
            }
        }
    }
    writeLine(0, 0, width, 1, b);

    // All middle rows share one buffer, written size.y - 2 times.
    if (size.y > 2) {
        TDrawBuffer m;
        m.moveChar(0, ' ', frameAttr, width);
        m.moveChar(0, g[3], frameAttr, 1);
        m.moveChar(width - 1, g[3], frameAttr, 1);
        writeLine(0, 1, width, size.y - 2, m);
    }
    if (size.y > 1) {
        TDrawBuffer e;
        e.moveChar(0, g[1], frameAttr, width);
        e.moveChar(0, g[4], frameAttr, 1);
        e.moveChar(width - 1, g[5], frameAttr, 1);
        // The resize mark takes the last two columns of the bottom line, in the high-byte
        // attribute.
        if (active && (flags & wfGrow) && width >= 2)
            e.moveGlyphs(width - 2, dragIcon, static_cast<uint8_t>(cFrame >> 8));
        writeLine(0, size.y - 1, width, 1, e);
    }
}

TPalette& TFrame::getPalette() const {
    static TPalette palette("\x01\x01\x02\x02\x03", 5);
    return palette;
}

void TFrame::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    auto* win = dynamic_cast<TWindow*>(owner);
    // Only mouse presses on a frame owned by a window are handled.
    if (event.what != evMouseDown || !win) return;
    TPoint mouse = makeLocal(event.mouse.where);
    bool active = state & sfActive;
    if (mouse.y == 0) {
        if ((win->flags & wfClose) && active && onCloseIcon(mouse)) {
            // The window closes when the button is let go over the icon.
            do {
                // Follows every mouse move until the moves stop; the last position seen decides
                // whether the window closes.
                mouse = makeLocal(event.mouse.where);
            } while (mouseEvent(event, evMouseMove));
            if (onCloseIcon(mouse)) {
                TEvent close = TEvent::command(cmClose, win);
                putEvent(close);
            }
            clearEvent(event);
        } else if ((win->flags & wfZoom) && active &&
                   (event.mouse.doubleClick || (mouse.x >= size.x - 5 && mouse.x <= size.x - 3))) {
            TEvent zoom = TEvent::command(cmZoom, win);
            putEvent(zoom);
            clearEvent(event);
        } else if (win->flags & wfMove) {
            dragWindow(event, dmDragMove);
        }
    } else if (active && mouse.x >= size.x - 2 && mouse.y >= size.y - 1 && (win->flags & wfGrow)) {
        dragWindow(event, dmDragGrow);
    }
}

void TFrame::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    // Active and dragging choose the line style and colours, so either change needs a redraw.
    if (aState & (sfActive | sfDragging)) drawView();
}

void TFrame::dragWindow(TEvent& event, uint8_t mode) {
    TView* win = owner;
    // Movement is limited to the owner's extent, or to a very large area when the window has no
    // owner. The window's own drag mode is combined with the mode requested.
    TRect limits = win->owner ? win->owner->getExtent() : TRect(0, 0, 0x7FFF, 0x7FFF);
    TPoint minSize, maxSize;
    win->sizeLimits(minSize, maxSize);
    win->dragView(event, win->dragMode | mode, limits, minSize, maxSize);
    clearEvent(event);
}
