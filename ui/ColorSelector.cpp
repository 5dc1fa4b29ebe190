/*
 * Draws and drives the colour grid and the monochrome radio cluster of the colour dialog. Both
 * take the current attribute from a cmColorSet broadcast. Each pick is reported to the owner as
 * cmColorForegroundChanged and/or cmColorBackgroundChanged broadcasts, which the display view
 * merges into the edited byte. The grid lays out swatches four per row, three cells each, and the
 * selected swatch carries the mark and the cursor.
 */
#include "ui/ColorSelector.h"

#include "ui/ColorCommands.h"
#include "ui/Group.h"
#include "ui/Keys.h"

namespace {
constexpr char kSwatch = '\xDB'; // full block
constexpr char kMark = '\x08';   // inverse bullet
constexpr int kSwatchWidth = 3;
constexpr int kPerRow = 4;
} // namespace

TColorSelector::TColorSelector(const TRect& bounds, ColorSel aSelType)
    : TView(bounds), selType(aSelType) {
    options |= ofSelectable | ofFirstClick;
    eventMask |= evBroadcast;
    showCursor();
}

void TColorSelector::draw() {
    TDrawBuffer b;
    for (int i = 0; i < size.y; ++i) {
        b.moveChar(0, ' ', 0x70, size.x);
        for (int j = 0; j < kPerRow; ++j) {
            int c = i * kPerRow + j;
            // The background grid stops after colour 7, so any rows below its two stay grey.
            if (c > maxColor()) break;
            b.moveChar(j * kSwatchWidth, kSwatch, static_cast<uint8_t>(c), kSwatchWidth);
            if (c == color) {
                b.putChar(j * kSwatchWidth + 1, cp437ToUnicode(static_cast<uint8_t>(kMark)));
                // A black mark on a black swatch would vanish.
                if (c == 0) b.putAttribute(j * kSwatchWidth + 1, 0x70);
                setCursor(j * kSwatchWidth + 1, i);
            }
        }
        writeLine(0, i, size.x, 1, b);
    }
}

void TColorSelector::colorChanged() {
    message(owner, evBroadcast,
            selType == csForeground ? cmColorForegroundChanged : cmColorBackgroundChanged,
            colorInfo(color));
}

void TColorSelector::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    const int count = maxColor() + 1;
    switch (event.what) {
    case evMouseDown: {
        uint8_t oldColor = color;
        do {
            uint8_t picked = oldColor;
            if (mouseInView(event.mouse.where)) {
                TPoint m = makeLocal(event.mouse.where);
                // Maps a cell to a colour: at local (7,1) the index is 1*4 + 7/3 = 6. A cell right
                // of column 11 or past the last colour gives back the colour the press started
                // with, so dragging off the grid restores it.
                int c = m.y * kPerRow + m.x / kSwatchWidth;
                if (m.x < kPerRow * kSwatchWidth && c < count) picked = static_cast<uint8_t>(c);
            }
            if (picked != color) {
                color = picked;
                colorChanged();
                drawView();
            }
        } while (mouseEvent(event, evMouseMove));
        clearEvent(event);
        break;
    }
    case evKeyDown: {
        int c = color;
        switch (event.keyDown.keyCode) {
        case kbLeft:
            // Adding count before subtracting keeps the value non-negative: 0 wraps to 15 in the
            // foreground grid.
            c = (c + count - 1) % count;
            break;
        case kbRight:
            c = (c + 1) % count;
            break;
        case kbUp: // stays in its column
            // From the top row it wraps to the bottom row of the same column: with 16 colours, 2
            // goes to 2 + 16 - 4 = 14.
            c = c >= kPerRow ? c - kPerRow : c + count - kPerRow;
            break;
        case kbDown:
            // From the bottom row it wraps to the top row: 13 goes to 13 % 4 = 1.
            c = c + kPerRow < count ? c + kPerRow : c % kPerRow;
            break;
        default:
            return;
        }
        color = static_cast<uint8_t>(c);
        colorChanged();
        drawView();
        clearEvent(event);
        break;
    }
    case evBroadcast:
        if (event.message.command == cmColorSet) {
            uint8_t attr = colorInfoByte(event.message.infoPtr);
            // Attribute 0xCE gives foreground 14 and background (0xC & 7) = 4.
            color = selType == csForeground ? attr & 0x0F : (attr >> 4) & 0x07;
            drawView();
        }
        break;
    default:
        break;
    }
}

const uint8_t TMonoSelector::monoColors[4] = {0x07, 0x0F, 0x01, 0x70};

TMonoSelector::TMonoSelector(const TRect& bounds)
    : TCluster(bounds,
               new TSItem("Normal",
                          new TSItem("Highlight",
                                     new TSItem("Underline", new TSItem("Inverse", nullptr))))) {
    eventMask |= evBroadcast;
}

void TMonoSelector::draw() {
    drawBox(" ( ) ", '\x07');
}

bool TMonoSelector::mark(int item) {
    // Only an item whose attribute equals the whole value is marked, so any other attribute leaves
    // every button unmarked.
    return item >= 0 && item < 4 && monoColors[item] == value;
}

void TMonoSelector::newColor() {
    message(owner, evBroadcast, cmColorForegroundChanged, colorInfo(value & 0x0F));
    // Both halves are sent, and the display applies each to its nibble: 0x70 sends foreground 0
    // and background 7.
    message(owner, evBroadcast, cmColorBackgroundChanged, colorInfo((value >> 4) & 0x0F));
}

void TMonoSelector::movedTo(int item) {
    if (item < 0 || item >= 4) return;
    value = monoColors[item];
    newColor();
}

void TMonoSelector::press(int item) {
    movedTo(item);
}

void TMonoSelector::handleEvent(TEvent& event) {
    TCluster::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmColorSet) {
        value = colorInfoByte(event.message.infoPtr);
        // The cursor goes to the attribute shown, or to the first one.
        sel = 0;
        for (int i = 0; i < 4; ++i)
            if (monoColors[i] == value) sel = i;
        drawView();
    }
}
