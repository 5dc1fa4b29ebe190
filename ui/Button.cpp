/*
 * Draws a push button as a face with a one-cell shadow to the right and below. It is pressed by a
 * tracked mouse click, a hotkey, space when focused, or the cmDefault broadcast when it holds
 * amDefault. Focus changes pass through setState into makeDefault. Its grab and release broadcasts
 * make the bfDefault button drop and regain its default look.
 */
#include "ui/Button.h"

#include "ui/Group.h"
#include "ui/HotKey.h"
#include "ui/Keys.h"

namespace {
// The button's own shadow: lower half block, full block, upper half block (code page 437).
constexpr char kShadowTop = '\xDC';
constexpr char kShadowSide = '\xDB';
constexpr char kShadowBottom = '\xDF';
} // namespace

TButton::TButton(const TRect& bounds, std::string_view aTitle, uint16_t aCommand, uint8_t aFlags)
    : TView(bounds), title(aTitle), command(aCommand), flags(aFlags),
      amDefault((aFlags & bfDefault) != 0) {
    // Broadcasts are added to the event mask so that cmDefault, the default-role broadcasts and
    // cmCommandSetChanged reach the button.
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    if (!commandEnabled(aCommand)) state |= sfDisabled;
}

TPalette& TButton::getPalette() const {
    static TPalette palette("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F", 8);
    return palette;
}

void TButton::draw() {
    drawState(false);
}

void TButton::drawTitle(TDrawBuffer& b, int s, int i, uint16_t cButton) {
    int l = 1;
    // The title is centred within the s columns left of the shadow, never closer than one cell to
    // the edge. With s of 9 and a text length of 2, l is (9 - 2 - 1) / 2 = 3.
    if (!(flags & bfLeftJust)) l = std::max((s - cstrLen(title) - 1) / 2, 1);
    b.moveCStr(i + l, title, cButton);
}

void TButton::drawState(bool down) {
    uint16_t cButton;
    if (state & sfDisabled) {
        cButton = getColor(0x0404);
    } else {
        cButton = getColor(0x0501);
        if (state & sfActive) {
            if (state & sfSelected)
                cButton = getColor(0x0703);
            else if (amDefault)
                cButton = getColor(0x0602);
        }
    }
    uint8_t cShadow = static_cast<uint8_t>(getColor(8));
    int s = size.x - 1;
    // Rows 0 to size.y - 2 are face and the last row is shadow. The title sits on the row above
    // the middle, so a two-row button puts it on row 0.
    int titleRow = size.y / 2 - 1;
    char bottom = ' ';
    TDrawBuffer b;
    for (int y = 0; y <= size.y - 2; ++y) {
        b.moveChar(0, ' ', static_cast<uint8_t>(cButton), size.x);
        b.putAttribute(0, cShadow);
        int i;
        // When pressed, column 1 takes the shadow colour and the title moves one cell right, while
        // the right column keeps the face colour. The face then looks shifted right, without its
        // shadow.
        if (down) {
            b.putAttribute(1, cShadow);
            bottom = ' ';
            i = 2;
        } else {
            b.moveChar(s, y == 0 ? kShadowTop : kShadowSide, cShadow, 1);
            bottom = kShadowBottom;
            i = 1;
        }
        if (y == titleRow) drawTitle(b, s, i, cButton);
        writeLine(0, y, size.x, 1, b);
    }
    b.moveChar(0, ' ', cShadow, 2);
    b.moveChar(2, bottom, cShadow, s - 1);
    writeLine(0, size.y - 1, size.x, 1, b);
}

void TButton::handleEvent(TEvent& event) {
    // The shadow is not part of the face: clicks there do nothing.
    TRect clickRect = getExtent();
    // The face excludes column 0, the right shadow column and the bottom row.
    clickRect.a.x++;
    clickRect.b.x--;
    clickRect.b.y--;
    if (event.what == evMouseDown && !clickRect.contains(makeLocal(event.mouse.where)))
        clearEvent(event);
    if (flags & bfGrabFocus) TView::handleEvent(event);

    char c = hotKey(title);
    switch (event.what) {
    case evMouseDown:
        if (!(state & sfDisabled)) {
            // A pressed face is drawn one cell to the right, so the right column counts as face
            // while tracking. drawState runs only when the pointer crosses the edge.
            clickRect.b.x++;
            bool down = false;
            do {
                bool inside = clickRect.contains(makeLocal(event.mouse.where));
                if (down != inside) {
                    down = inside;
                    drawState(down);
                }
            } while (mouseEvent(event, evMouseMove));
            // A release away from the face cancels, even without moves reported on the way.
            bool release = down && clickRect.contains(makeLocal(event.mouse.where));
            if (release) press();
            if (down) drawState(false);
        }
        clearEvent(event);
        break;
    case evKeyDown: {
        uint16_t alt = c ? getAltCode(c) : 0;
        // An Alt hotkey always presses the button. The plain letter works only in the owner's
        // post-process phase, and space only when focused. A title with no hotkey leaves c at 0,
        // so alt stays 0 and never matches.
        if ((alt != 0 && event.keyDown.keyCode == alt) ||
            (owner && owner->phase == phPostProcess &&
             isHotKeyChar(c, event.keyDown.charScan.charCode)) ||
            ((state & sfFocused) && event.keyDown.charScan.charCode == ' ')) {
            press();
            clearEvent(event);
        }
        break;
    }
    case evBroadcast:
        switch (event.message.command) {
        case cmDefault:
            if (amDefault && !(state & sfDisabled)) {
                press();
                clearEvent(event);
            }
            break;
        case cmGrabDefault:
        case cmReleaseDefault:
            if (flags & bfDefault) {
                // Only the bfDefault button reacts: another button's grab drops its default look,
                // and the release restores it.
                amDefault = event.message.command == cmReleaseDefault;
                drawView();
            }
            break;
        case cmCommandSetChanged: {
            bool disable = !commandEnabled(command);
            if (disable != ((state & sfDisabled) != 0)) {
                setState(sfDisabled, disable);
                drawView();
            }
            break;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void TButton::makeDefault(bool enable) {
    // Only buttons without bfDefault grab or release the default role.
    if (flags & bfDefault) return;
    message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    amDefault = enable;
    drawView();
}

void TButton::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive)) drawView();
    if (aState & sfFocused) makeDefault(enable);
}

void TButton::press() {
    message(owner, evBroadcast, cmRecordHistory, nullptr);
    if (flags & bfBroadcast) {
        message(owner, evBroadcast, command, this);
    } else {
        TEvent e = TEvent::command(command, this);
        putEvent(e);
    }
}
