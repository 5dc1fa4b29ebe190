/*
 * Shows items in numCols column-major columns of size.y rows, starting at topItem, and keeps a
 * focused index in 0..range-1. Keys, mouse drags, the wheel and vertical scroll-bar broadcasts all
 * reach focusItemNum, which clamps the index. It then calls focusItem, which scrolls topItem and
 * syncs the scroll bar. Subclasses supply getText and may override isSelected and selectItem; by
 * default choosing an item broadcasts cmListItemSelected to the owner.
 */
#include "ui/ListViewer.h"

#include "sys/TextCut.h"
#include "ui/Group.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

#include <algorithm>

TListViewer::TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar,
                         TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar),
      numCols(std::max(1, aNumCols)) {
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast | evMouseWheel;
    if (vScrollBar) {
        // In one column a page step keeps one row of overlap and an arrow moves one item; with
        // several columns the arrow step is a whole column.
        if (numCols == 1)
            vScrollBar->setStep(std::max(1, size.y - 1), 1);
        else
            vScrollBar->setStep(pageSize(), std::max(1, size.y));
    }
    if (hScrollBar) hScrollBar->setStep(std::max(1, size.x / numCols), 1);
}

int TListViewer::pageSize() const {
    // Never below 1, so a zero-height list still moves by one item on PgUp and PgDn.
    return std::max(1, size.y * numCols);
}

void TListViewer::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    // Keep the focused item on the page after a change of height.
    if (size.y > 0 && focused >= topItem + pageSize()) {
        // The focused item is put in the last column: with size.y 5, numCols 3 and focused 17,
        // topItem = 17 - 2 - 10 = 5, so the page shows 5..19.
        topItem = numCols == 1 ? focused - size.y + 1
                               : focused - focused % size.y - size.y * (numCols - 1);
        topItem = std::max(0, topItem);
    }
    drawView();
    if (hScrollBar) hScrollBar->setStep(std::max(1, size.x / numCols), hScrollBar->arStep);
    if (vScrollBar) vScrollBar->setStep(std::max(1, size.y), vScrollBar->arStep);
}

void TListViewer::draw() {
    if (size.x <= 0 || size.y <= 0) return;
    bool active = (state & (sfSelected | sfActive)) == (sfSelected | sfActive);
    auto normalColor = static_cast<uint8_t>(getColor(active ? 1 : 2));
    auto focusedColor = static_cast<uint8_t>(getColor(3));
    auto selectedColor = static_cast<uint8_t>(getColor(4));
    auto dividerColor = static_cast<uint8_t>(getColor(5));
    // The horizontal scroll bar value is a left indent in columns, applied to every item's text.
    int indent = hScrollBar ? std::max(0, hScrollBar->value) : 0;
    // The extra column per item holds the divider: with size.x 30 and 2 columns, colWidth is 16,
    // with dividers at 15 and 31.
    int colWidth = size.x / numCols + 1;
    for (int i = 0; i < size.y; ++i) {
        TDrawBuffer b;
        for (int j = 0; j < numCols; ++j) {
            // Items run down a column before moving to the next one: row i of column j is j*size.y
            // + i past topItem.
            int item = j * size.y + i + topItem;
            int curCol = j * colWidth;
            uint8_t color;
            // The focus colour and cursor appear only while the list is both selected and active,
            // and only when it has items.
            if (active && focused == item && range > 0) {
                color = focusedColor;
                setCursor(curCol + 1, i);
            } else if (item < range && isSelected(item)) {
                color = selectedColor;
            } else {
                color = normalColor;
            }
            b.moveChar(curCol, ' ', color, colWidth);
            if (item < range) {
                // The text is fetched wide enough to cover the indent, then the indent is skipped,
                // so the visible part still fills the column.
                std::string text = getText(item, colWidth + indent);
                std::string_view shown = skipChars(text, indent);
                b.moveStr(curCol + 1, shown, color, std::max(0, colWidth - 1));
            } else if (i == 0 && j == 0) {
                b.moveStr(curCol + 1, "<empty>", static_cast<uint8_t>(getColor(1)), colWidth - 1);
            }
            b.moveChar(curCol + colWidth - 1, '\xB3', dividerColor, 1);
        }
        writeLine(0, i, size.x, 1, b);
    }
}

void TListViewer::focusItem(int item) {
    focused = item;
    if (size.y > 0) {
        // Scrolling up puts the item at the top (single column) or its column at the left;
        // scrolling down uses the same placement as changeBounds.
        if (item < topItem) {
            topItem = numCols == 1 ? item : item - item % size.y;
        } else if (item >= topItem + pageSize()) {
            topItem =
                numCols == 1 ? item - size.y + 1 : item - item % size.y - size.y * (numCols - 1);
        }
    } else {
        // With no rows to compute a page from, the item simply becomes the top.
        topItem = item;
    }
    topItem = std::max(0, topItem);
    if (vScrollBar) vScrollBar->setValue(item);
    drawView();
}

void TListViewer::focusItemNum(int item) {
    // An empty list keeps focused unchanged, because clamping to -1 would give a negative index.
    if (range <= 0) return;
    focusItem(std::clamp(item, 0, range - 1));
}

TPalette& TListViewer::getPalette() const {
    static TPalette palette("\x1A\x1A\x1B\x1C\x1D", 5);
    return palette;
}

std::string TListViewer::getText(int, int) {
    return {};
}

bool TListViewer::isSelected(int item) {
    // By default only the focused item counts as selected; multi-select lists override this.
    return item == focused;
}

int TListViewer::itemAt(TPoint mouse) const {
    int colWidth = size.x / numCols + 1;
    // Example: colWidth 16, size.y 5, topItem 0 and a click at (20, 3) gives 3 + 5*1 = 8. The
    // result can exceed range; focusItemNum clamps it.
    return mouse.y + size.y * (mouse.x / colWidth) + topItem;
}

void TListViewer::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        bool doubleClick = event.mouse.doubleClick;
        int newItem = focused;
        int autoCount = 0;
        // Tracks the button until release, refocusing as the pointer moves over items.
        do {
            TPoint mouse = makeLocal(event.mouse.where);
            if (mouseInView(event.mouse.where)) {
                newItem = itemAt(mouse);
            } else if (numCols == 1 && event.what == evMouseAuto && ++autoCount == 4) {
                // Held above or below the list: scroll one item every few repeats.
                autoCount = 0;
                if (mouse.y < 0)
                    newItem = focused - 1;
                else if (mouse.y >= size.y)
                    newItem = focused + 1;
            }
            if (newItem != focused) focusItemNum(newItem);
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        // Refocusing after release applies the final position even if the loop never ran a move.
        focusItemNum(newItem);
        if (doubleClick && focused < range) selectItem(focused);
        clearEvent(event);
    } else if (event.what == evMouseWheel) {
        // Positive and negative wheel values move the focus by wheelSteps items each, clamped at
        // the list ends.
        focusItemNum(focused + event.mouse.wheel * TScrollBar::wheelSteps);
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        // Space chooses the focused item, as does Enter: a list answers Enter itself.
        if ((event.keyDown.charScan.charCode == ' ' ||
             (event.keyDown.keyCode == kbEnter && enterSelects)) &&
            focused < range) {
            selectItem(focused);
            clearEvent(event);
            return;
        }
        int newItem;
        switch (event.keyDown.keyCode) {
        case kbUp:
            newItem = focused - 1;
            break;
        case kbDown:
            newItem = focused + 1;
            break;
        case kbRight:
            // In a single column Left and Right are left uncleared, so the owner can use them, for
            // example to move between controls.
            if (numCols == 1) return;
            newItem = focused + size.y;
            break;
        case kbLeft:
            if (numCols == 1) return;
            newItem = focused - size.y;
            break;
        case kbPgDn:
            newItem = focused + pageSize();
            break;
        case kbPgUp:
            newItem = focused - pageSize();
            break;
        // Home and End go to the ends of the list, as users of today expect.
        case kbEnd:
        case kbCtrlPgDn:
            newItem = range - 1;
            break;
        case kbHome:
        case kbCtrlPgUp:
            newItem = 0;
            break;
        default:
            // Unhandled keys return without clearEvent so that they go on to other views.
            return;
        }
        focusItemNum(newItem);
        clearEvent(event);
    } else if (event.what == evBroadcast && (options & ofSelectable) && !(state & sfDisabled)) {
        void* info = event.message.infoPtr;
        if (!info) return;
        // A click on one of this list's own scroll bars focuses the list, so that the keyboard
        // then moves it.
        if (event.message.command == cmScrollBarClicked &&
            (info == hScrollBar || info == vScrollBar)) {
            focus();
        } else if (event.message.command == cmScrollBarChanged) {
            if (info == vScrollBar)
                focusItemNum(vScrollBar->value);
            else if (info == hScrollBar)
                drawView();
        }
    }
}

void TListViewer::selectItem(int) {
    message(owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::setRange(int aRange) {
    // Negative ranges become 0; a focus past the new end returns to 0, and topItem is pulled back
    // so that the focused item stays on the page.
    range = std::max(0, aRange);
    if (focused >= range) focused = 0;
    if (topItem > focused) topItem = focused;
    if (vScrollBar)
        vScrollBar->setParams(focused, 0, range - 1, vScrollBar->pgStep, vScrollBar->arStep);
    drawView();
}

void TListViewer::showSBar(TScrollBar* sBar) {
    if (!sBar) return;
    // Scroll bars show only while the list is active and visible, so an inactive window hides its
    // list's bars.
    if (getState(sfActive) && getState(sfVisible))
        sBar->show();
    else
        sBar->hide();
}

void TListViewer::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    // Only changes that affect the bars or the focus colour trigger the redraw.
    if (aState & (sfSelected | sfActive | sfVisible)) {
        showSBar(hScrollBar);
        showSBar(vScrollBar);
        drawView();
    }
}
