/*
 * Builds the drop-down window that holds a THistoryViewer for one history id and reports the
 * focused entry after the modal run ends. A click outside the window, Esc and cmCancel all end the
 * run with cmCancel; choosing an entry in the viewer ends it with cmOK.
 */
#include "ui/HistoryWindow.h"

#include "ui/History.h"
#include "ui/HistoryViewer.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

THistoryWindow::THistoryWindow(const TRect& bounds, uint8_t historyId)
    : TWindow(bounds, "", wnNoNumber) {
    // Assigned, not added, so closing is the only window flag.
    flags = wfClose;
    TRect r = getExtent();
    // The viewer fills the area inside the frame.
    r.grow(-1, -1);
    viewer = new THistoryViewer(r, standardScrollBar(sbHorizontal | sbHandleKeyboard),
                                standardScrollBar(sbVertical | sbHandleKeyboard), historyId);
    insert(viewer);
}

TPalette& THistoryWindow::getPalette() const {
    static TPalette palette("\x13\x13\x15\x18\x17\x13\x14", 7);
    return palette;
}

std::string THistoryWindow::getSelection() {
    // An empty list returns empty text instead of looking up the focused index.
    if (viewer->range <= 0) return {};
    return historyStr(viewer->historyId, viewer->focused);
}

void THistoryWindow::handleEvent(TEvent& event) {
    // A click outside the window closes it, as Esc does.
    if (event.what == evMouseDown && !mouseInView(event.mouse.where)) {
        endModal(cmCancel);
        clearEvent(event);
        return;
    }
    TWindow::handleEvent(event);
    if ((event.what == evKeyDown && event.keyDown.keyCode == kbEsc) ||
        (event.what == evCommand && event.message.command == cmCancel)) {
        endModal(cmCancel);
        clearEvent(event);
    }
}
