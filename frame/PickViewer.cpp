/*
 * Lists the picklist's entries one per row. Enter or a double click ends the modal loop with cmOK,
 * and Esc or a cmCancel command ends it with cmCancel. The horizontal scroll range comes from the
 * widest entry.
 */
#include "frame/PickViewer.h"

#include "store/PickList.h"
#include "sys/TextCut.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

#include <algorithm>

TPickViewer::TPickViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                         TPickList* aList)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), list(aList) {
    setRange(list->getCount());
    // Index 1 exists only when the list holds at least two entries.
    if (range > 1) focusItem(1);
    updateHRange();
}

TPalette& TPickViewer::getPalette() const {
    static TPalette palette("\x06\x06\x07\x06\x06", 5);
    return palette;
}

std::string TPickViewer::getText(int item, int maxLen) {
    // With no entries there is no item to read.
    if (list->getCount() == 0) return {};
    return std::string(firstChars(list->itemText(item), maxLen));
}

void TPickViewer::handleEvent(TEvent& event) {
    if ((event.what == evMouseDown && event.mouse.doubleClick) ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbEnter)) {
        endModal(cmOK);
        clearEvent(event);
    } else if ((event.what == evKeyDown && event.keyDown.keyCode == kbEsc) ||
               (event.what == evCommand && event.message.command == cmCancel)) {
        endModal(cmCancel);
        clearEvent(event);
    } else {
        // Any other event, such as the arrow keys and single clicks, moves the focus through the
        // list viewer.
        TListViewer::handleEvent(event);
    }
}

void TPickViewer::updateHRange() {
    if (!hScrollBar) return;
    int longest = 0;
    for (ccIndex i = 0; i < list->getCount(); ++i)
        longest = std::max(longest, textWidth(list->itemText(i)));
    // Example: a longest entry of 50 columns in a 30-column viewer gives a range of 0 to 23.
    hScrollBar->setRange(0, longest - size.x + 3);
}
