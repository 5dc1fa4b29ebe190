/*
 * Implements the help viewer and its window. THelpViewer holds one THelpTopic at a time and keeps
 * the topic's layout width equal to its own width. The scroll limit is sized from the laid-out
 * lines. draw paints each visible line, then recolours the cells of the cross-references on it,
 * giving the selected one its own colour. Tab, Shift-Tab and clicks change the 1-based 'selected',
 * and Enter or a double click replaces the topic through switchToTopic. THelpWindow frames the
 * viewer with scroll bars and ends its modal run on cmClose or cmCancel.
 */
#include "ui/HelpWindow.h"

#include "sys/TextCut.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

#include <algorithm>

THelpViewer::THelpViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                         THelpFile* aHelpFile, uint16_t context)
    : TScroller(bounds, aHScrollBar, aVScrollBar), hFile(aHelpFile),
      topic(hFile ? hFile->getTopic(context) : THelpFile::invalidTopic()) {
    options |= ofSelectable;
    growMode = gfGrowHiX | gfGrowHiY;
    // The width must be set before updateLimit, whose line count and widths come from the layout.
    topic->setWidth(size.x);
    updateLimit();
    // Starts on the first cross-reference, or 0 when there is none.
    selected = topic->getNumCrossRefs() > 0 ? 1 : 0;
}

THelpViewer::~THelpViewer() {
    delete topic;
    delete hFile;
}

void THelpViewer::updateLimit() {
    // Starting at the view width keeps the limit no narrower than the view, while wider unwrapped
    // lines extend it for horizontal scrolling.
    int widest = size.x;
    for (int i = 0; i < topic->numLines(); ++i)
        widest = std::max(widest, textWidth(topic->getLine(i)));
    setLimit(widest, topic->numLines());
}

void THelpViewer::changeBounds(const TRect& bounds) {
    TScroller::changeBounds(bounds);
    // TScroller has already updated size, so the topic is laid out again at the new width before
    // the limit is recomputed.
    topic->setWidth(size.x);
    updateLimit();
    drawView();
}

TPalette& THelpViewer::getPalette() const {
    // Three entries, read by draw as getColor 1 to 3: normal text, cross-reference, selected
    // cross-reference.
    static TPalette palette("\x06\x07\x08", 3);
    return palette;
}

void THelpViewer::draw() {
    auto normal = static_cast<uint8_t>(getColor(1));
    auto keyword = static_cast<uint8_t>(getColor(2));
    auto selColor = static_cast<uint8_t>(getColor(3));
    for (int i = 0; i < size.y; ++i) {
        int line = i + delta.y;
        TDrawBuffer b;
        // Rows are blanked first, so short lines and rows past the last line show as spaces.
        b.moveChar(0, ' ', normal, size.x);
        // skipChars drops delta.x characters for horizontal scrolling.
        b.moveStr(0, skipChars(topic->getLine(line), delta.x), normal, size.x);
        for (int j = 0; j < topic->getNumCrossRefs(); ++j) {
            TPoint loc{};
            int length = 0;
            uint16_t ref = 0;
            // Each row checks every cross-reference and colours only those whose first part lies
            // on this line; the columns are shifted by delta.x and clipped to the view.
            if (!topic->getCrossRef(j, loc, length, ref) || loc.y != line) continue;
            // selected is 1-based while j is 0-based.
            uint8_t c = j + 1 == selected ? selColor : keyword;
            for (int k = 0; k < length; ++k) {
                int x = loc.x + k - delta.x;
                if (x >= 0 && x < size.x) b.putAttribute(x, c);
            }
        }
        writeLine(0, i, size.x, 1, b);
    }
}

// 'where' is in topic coordinates, so callers add delta to a view-local point.
int THelpViewer::crossRefAt(TPoint where) const {
    for (int j = 0; j < topic->getNumCrossRefs(); ++j) {
        TPoint loc{};
        int length = 0;
        uint16_t ref = 0;
        if (topic->getCrossRef(j, loc, length, ref) && loc.y == where.y && where.x >= loc.x &&
            where.x < loc.x + length)
            return j;
    }
    return -1;
}

void THelpViewer::makeSelectVisible(int aSelected, TPoint& keyPoint, int& keyLength,
                                    uint16_t& keyRef) {
    // An index out of range returns without scrolling.
    if (!topic->getCrossRef(aSelected - 1, keyPoint, keyLength, keyRef)) return;
    TPoint d = delta;
    // A reference left of the view scrolls to its start; one ending past the right edge scrolls so
    // its end aligns, but never past its start. Example: view width 10, reference at 25 of length
    // 4, delta.x 10 gives min(25, 19) = 19.
    if (keyPoint.x < d.x)
        d.x = keyPoint.x;
    else if (keyPoint.x + keyLength > d.x + size.x)
        d.x = std::min(keyPoint.x, keyPoint.x + keyLength - size.x);
    // The same rule applies vertically: scroll up to the line, or just far enough down that it is
    // the bottom row.
    if (keyPoint.y < d.y)
        d.y = keyPoint.y;
    else if (keyPoint.y >= d.y + size.y)
        d.y = keyPoint.y - size.y + 1;
    if (d != delta) scrollTo(d.x, d.y);
}

void THelpViewer::switchToTopic(uint16_t keyRef) {
    delete topic;
    topic = hFile ? hFile->getTopic(keyRef) : THelpFile::invalidTopic();
    topic->setWidth(size.x);
    // The new topic shows from its top; the limit then follows its new lines.
    scrollTo(0, 0);
    updateLimit();
    selected = topic->getNumCrossRefs() > 0 ? 1 : 0;
    drawView();
}

void THelpViewer::handleEvent(TEvent& event) {
    TScroller::handleEvent(event);
    TPoint keyPoint{};
    int keyLength = 0;
    uint16_t keyRef = 0;
    // Taken before the switch, since switchToTopic can replace the topic during this event.
    const int numRefs = topic->getNumCrossRefs();
    switch (event.what) {
    case evKeyDown:
        switch (event.keyDown.keyCode) {
        case kbTab:
        case kbShiftTab:
            if (numRefs > 0) {
                if (event.keyDown.keyCode == kbTab)
                    selected = selected % numRefs + 1;
                else
                    selected = selected > 1 ? selected - 1 : numRefs;
                makeSelectVisible(selected, keyPoint, keyLength, keyRef);
                drawView();
            }
            clearEvent(event);
            break;
        case kbEnter:
            if (selected >= 1 && selected <= numRefs &&
                topic->getCrossRef(selected - 1, keyPoint, keyLength, keyRef))
                switchToTopic(keyRef);
            clearEvent(event);
            break;
        case kbEsc: {
            // Esc posts cmClose rather than closing directly; THelpWindow::handleEvent turns it
            // into the end of a modal run.
            TEvent close = TEvent::command(cmClose);
            putEvent(close);
            clearEvent(event);
            break;
        }
        default:
            break;
        }
        break;
    case evMouseDown: {
        // Converts the screen point to view coordinates, then adds delta to get topic coordinates.
        int j = crossRefAt(makeLocal(event.mouse.where) + delta);
        if (j >= 0) {
            selected = j + 1;
            drawView();
            if (event.mouse.doubleClick && topic->getCrossRef(j, keyPoint, keyLength, keyRef))
                switchToTopic(keyRef);
        }
        // Clicks are consumed even when they hit no cross-reference.
        clearEvent(event);
        break;
    }
    default:
        break;
    }
}

THelpWindow::THelpWindow(THelpFile* hFile, uint16_t context)
    : TWindow(TRect(0, 0, 50, 18), "Help", wnNoNumber) {
    options |= ofCentered;
    TRect r = getExtent();
    // The viewer is inset two columns and one row from the window's edges.
    r.grow(-2, -1);
    viewer = new THelpViewer(r, standardScrollBar(sbHorizontal | sbHandleKeyboard),
                             standardScrollBar(sbVertical | sbHandleKeyboard), hFile, context);
    insert(viewer);
}

TPalette& THelpWindow::getPalette() const {
    static TPalette palette("\x80\x81\x82\x83\x84\x85\x86\x87", 8);
    return palette;
}

void THelpWindow::handleEvent(TEvent& event) {
    // Only a modal run is ended, and only by messages addressed to no view or to this window.
    if (event.what == evCommand && (state & sfModal) &&
        (event.message.command == cmClose || event.message.command == cmCancel) &&
        (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
        // The run ends with the command itself, so the caller of execView sees cmClose or
        // cmCancel.
        endModal(event.message.command);
        clearEvent(event);
        return;
    }
    TWindow::handleEvent(event);
}
