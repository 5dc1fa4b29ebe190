/*
 * Draws the three-cell arrow button and, on a mouse click or on Down or Ctrl+X while its input
 * line has the focus, opens a TPickWindow over that line. The window runs modally in the owner,
 * and a pick ending in cmOK replaces the line's text with the entry cut to the line's maxLen.
 */
#include "frame/PickButton.h"

#include "frame/PickWindow.h"
#include "store/PickList.h"
#include "sys/TextCut.h"
#include "ui/InputLine.h"
#include "ui/Keys.h"
#include "ui/Program.h"

#include <algorithm>
#include <memory>

TPickButton::TPickButton(const TRect& bounds, TInputLine* aLink, TPickList* aList)
    : TView(bounds), link(aLink), list(aList) {
    // ofPostProcess lets the button see key events after the focused input line has had them, so
    // Down typed in the line reaches it.
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

void TPickButton::draw() {
    TDrawBuffer b;
    auto arrow = static_cast<uint8_t>(getColor(1));
    auto sides = static_cast<uint8_t>(getColor(2));
    b.moveChar(0, ' ', sides, size.x);
    b.moveGlyphs(0, "\xDE", sides);
    b.moveGlyphs(1, "\x19", arrow);
    b.moveGlyphs(2, "\xDD", sides);
    writeLine(0, 0, size.x, size.y, b);
}

TPalette& TPickButton::getPalette() const {
    // The dialog's "History button" and "History sides" colours.
    static TPalette palette("\x16\x17", 2);
    return palette;
}

void TPickButton::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    bool open = event.what == evMouseDown ||
                (event.what == evKeyDown &&
                 (event.keyDown.keyCode == kbDown || event.keyDown.keyCode == kbCtrlX) &&
                 (link->state & sfFocused));
    // Without an owner there is no group to run the window in, so the event passes on untouched.
    if (!open || !owner) return;
    link->select();

    // Example: a line at x 10 to 30 and y 5 to 6 gives x 9 to 31 and y 4 to 13; the window is
    // clipped to the owner and then loses its last row, ending at 12.
    TRect r = link->getBounds();
    r.a.x--;
    r.b.x++;
    r.a.y--;
    r.b.y += 7;
    r.intersect(owner->getExtent());
    r.b.y--;

    auto* window = new TPickWindow(r, list);
    window->helpCtx = helpCtx;
    TView* checked = TProgram::application ? TProgram::application->validView(window) : window;
    if (checked) {
        // The guard deletes the window once execView returns, whatever the result.
        std::unique_ptr<TPickWindow> guard(window);
        // An empty list has nothing to pick: the input line keeps its text.
        if (owner->execView(window) == cmOK && list->getCount() > 0) {
            link->data =
                cutText(window->getSelection(), static_cast<size_t>(std::max(link->maxLen, 0)));
            link->selectAll(true);
            link->drawView();
        }
    }
    clearEvent(event);
}
