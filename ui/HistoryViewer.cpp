/*
 * Shows one history list in a single-column list viewer, reading each item straight from the
 * shared history store by index, so item 0 is the newest. Choosing an item ends the enclosing
 * modal run with cmOK, and Esc or cmCancel ends it with cmCancel. The window's caller then reads
 * the focused item.
 */
#include "ui/HistoryViewer.h"

#include "sys/TextCut.h"
#include "ui/History.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

#include <algorithm>

THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar,
                               TScrollBar* aVScrollBar, uint8_t aHistoryId)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), historyId(aHistoryId) {
    setRange(historyCount(historyId));
    // The newest entry is usually the text the line holds already: start on the one before.
    if (range > 1) focusItem(1);
    // The horizontal range is the widest entry minus the view width plus two, never below 0.
    if (hScrollBar) hScrollBar->setRange(0, std::max(0, historyWidth() - size.x + 2));
}

TPalette& THistoryViewer::getPalette() const {
    static TPalette palette("\x06\x06\x07\x06\x06", 5);
    return palette;
}

std::string THistoryViewer::getText(int item, int maxLen) {
    // firstChars trims the entry to maxLen.
    return std::string(firstChars(historyStr(historyId, item), maxLen));
}

void THistoryViewer::handleEvent(TEvent& event) {
    if ((event.what == evKeyDown && event.keyDown.keyCode == kbEsc) ||
        (event.what == evCommand && event.message.command == cmCancel)) {
        endModal(cmCancel);
        clearEvent(event);
        return;
    }
    TListViewer::handleEvent(event);
}

void THistoryViewer::selectItem(int) {
    endModal(cmOK);
}

// Recomputed on each call by measuring every entry of the list.
int THistoryViewer::historyWidth() {
    int width = 0;
    int count = historyCount(historyId);
    for (int i = 0; i < count; ++i)
        width = std::max(width, textWidth(historyStr(historyId, i)));
    return width;
}
