/*
 * Draws a control's caption and moves the focus to the linked control when the caption is clicked
 * or its hot key is pressed. It listens to focus broadcasts to light itself while the link is
 * focused. A plain hot letter works only once the focused view has passed on the key. The Alt form
 * works in any phase.
 */
#include "ui/Label.h"

#include "ui/Group.h"
#include "ui/HotKey.h"
#include "ui/Keys.h"

TLabel::TLabel(const TRect& bounds, std::string_view aText, TView* aLink)
    : TStaticText(bounds, aText), link(aLink) {
    // Pre- and post-processing let the label see keys both before and after the focused view; the
    // broadcast mask brings the focus-change messages.
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

TPalette& TLabel::getPalette() const {
    static TPalette palette("\x07\x08\x09\x09", 4);
    return palette;
}

void TLabel::draw() {
    // Each getColor pair gives a normal and a highlight attribute for moveCStr, swapped from the
    // lit to the unlit pair.
    uint16_t color = light ? getColor(0x0402) : getColor(0x0301);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<uint8_t>(color), size.x);
    b.moveCStr(1, text, color);
    writeLine(0, 0, size.x, 1, b);
}

void TLabel::focusLink() {
    // A hidden-away or disabled link is left alone, so a click or hot key on its caption does
    // nothing.
    if (link && (link->options & ofSelectable) && !(link->state & sfDisabled)) link->focus();
}

void TLabel::handleEvent(TEvent& event) {
    TStaticText::handleEvent(event);
    if (event.what == evMouseDown) {
        focusLink();
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        char c = hotKey(text);
        if (c == 0) return;
        uint16_t alt = getAltCode(c);
        // Alt+letter always matches; the bare letter counts only in the post-process phase, so
        // typing that letter into the focused input line is not stolen.
        if ((alt != 0 && alt == event.keyDown.keyCode) ||
            (owner && owner->phase == phPostProcess &&
             isHotKeyChar(c, event.keyDown.charScan.charCode))) {
            focusLink();
            clearEvent(event);
        }
    } else if (event.what == evBroadcast && link &&
               (event.message.command == cmReceivedFocus ||
                event.message.command == cmReleasedFocus)) {
        // The state is read from the link itself rather than from the message, so any focus change
        // among siblings settles the correct value; redrawing happens only on an actual change.
        bool lit = (link->state & sfFocused) != 0;
        if (lit != light) {
            light = lit;
            drawView();
        }
    }
}
