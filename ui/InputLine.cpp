/*
 * Implements a one-line editor over the UTF-8 string 'data', using byte positions curPos, firstPos
 * (first byte shown), selStart and selEnd, and anchor (-1 when no Shift selection is under way).
 * Positions move a character at a time through nextPos and prevPos, and cell widths come from
 * textWidth, so bytes and columns can differ. handleEvent maps WordStar keys through ctrlToArrow,
 * sets up the anchor, lets handleKey edit, then rebuilds the selection. It scrolls firstPos so the
 * cursor stays within the size.x - 2 columns between the arrow cells. Mouse drags set the anchor
 * and cursor the same way.
 */
#include "ui/InputLine.h"

#include "ui/Keys.h"

#include <cstring>

namespace {
constexpr char kLeftArrow = '\x11';
constexpr char kRightArrow = '\x10';

// The cursor keys that extend the selection when typed with Shift (scan codes).
bool isPadKey(uint8_t scanCode) {
    switch (scanCode) {
    case 0x47: // Home
    case 0x4B: // Left
    case 0x4D: // Right
    case 0x4F: // End
    case 0x73: // Ctrl-Left
    case 0x74: // Ctrl-Right
        return true;
    default:
        return false;
    }
}

// The WordStar control keys an input line understands, as the keys they stand for.
uint16_t ctrlToArrow(uint16_t keyCode) {
    switch (keyCode & 0xFF) {
    case 0x01:
        return kbHome; // Ctrl-A
    case 0x04:
        return kbRight; // Ctrl-D
    case 0x06:
        return kbEnd; // Ctrl-F
    case 0x07:
        return kbDel; // Ctrl-G
    case 0x08:
        return kbBack; // Ctrl-H, Backspace
    case 0x13:
        return kbLeft; // Ctrl-S
    case 0x16:
        return kbIns; // Ctrl-V
    default:
        return keyCode;
    }
}

constexpr uint8_t kCtrlY = 0x19;
} // namespace

TInputLine::TInputLine(const TRect& bounds, int aMaxLen)
    : TView(bounds), maxLen(std::max(aMaxLen, 1) - 1) {
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
}

TPalette& TInputLine::getPalette() const {
    static TPalette palette("\x13\x13\x14\x15", 4);
    return palette;
}

// The record holds maxLen text bytes plus the terminating zero.
uint16_t TInputLine::dataSize() {
    return static_cast<uint16_t>(maxLen + 1);
}

void TInputLine::getData(void* rec) {
    auto* p = static_cast<char*>(rec);
    // Zero-filling first keeps the copied text, at most maxLen bytes, zero-terminated.
    std::memset(p, 0, dataSize());
    std::memcpy(p, data.data(), std::min<size_t>(data.size(), maxLen));
}

void TInputLine::setData(void* rec) {
    const auto* p = static_cast<const char*>(rec);
    // Reads up to the first zero or maxLen bytes, whichever comes first.
    data.assign(p, strnlen(p, maxLen));
    selectAll(true);
}

int TInputLine::charLen(int pos) const {
    // At or past the end there is no character, so nextPos stays put.
    if (pos >= static_cast<int>(data.size())) return 0;
    if (static_cast<uint8_t>(data[pos]) < 0x80) return 1;
    char32_t ch;
    int n = textdetail::utf8SequenceLength(std::string_view(data).substr(pos), ch);
    // A byte that starts no valid sequence counts as one character, so positions always advance.
    return n > 0 ? n : 1;
}

int TInputLine::nextPos(int pos) const {
    return pos + charLen(pos);
}

// UTF-8 lengths are known only forwards, so this walks from the start to the last character start
// before pos; the cost grows with pos.
int TInputLine::prevPos(int pos) const {
    int p = 0;
    while (p < pos) {
        int n = nextPos(p);
        if (n >= pos) break;
        p = n;
    }
    return p;
}

// Skips spaces, then the word before them. In "ab cd", position 5 goes to 3 and position 3 goes to
// 0.
int TInputLine::wordLeft(int pos) const {
    while (pos > 0 && data[prevPos(pos)] == ' ')
        pos = prevPos(pos);
    while (pos > 0 && data[prevPos(pos)] != ' ')
        pos = prevPos(pos);
    return pos;
}

// Skips the rest of the current word, then the spaces after it, landing on the next word's start.
int TInputLine::wordRight(int pos) const {
    int n = static_cast<int>(data.size());
    while (pos < n && data[pos] != ' ')
        pos = nextPos(pos);
    while (pos < n && data[pos] == ' ')
        pos = nextPos(pos);
    return pos;
}

int TInputLine::width(int from, int to) const {
    if (to <= from) return 0;
    return textWidth(std::string_view(data).substr(from, to - from));
}

// col counts characters, each taken as one column, stopping at the end of the text.
int TInputLine::posAtColumn(int from, int col) const {
    int p = from;
    for (int c = 0; c < col && p < static_cast<int>(data.size()); ++c)
        p = nextPos(p);
    return p;
}

bool TInputLine::canScroll(int delta) {
    if (delta < 0) return firstPos > 0;
    // Scrolling right is possible while the text from firstPos plus the two arrow cells is wider
    // than the view.
    if (delta > 0) return width(firstPos, static_cast<int>(data.size())) + 2 > size.x;
    return false;
}

void TInputLine::scroll(int delta) {
    firstPos = delta < 0 ? prevPos(firstPos) : nextPos(firstPos);
}

void TInputLine::draw() {
    uint8_t color = static_cast<uint8_t>((state & sfFocused) ? getColor(2) : getColor(1));
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    // Text starts at column 1 and is clipped to size.x - 2 cells, keeping the first and last cells
    // for the arrows.
    b.moveStr(1, std::string_view(data).substr(firstPos), color, std::max(size.x - 2, 0));
    if (canScroll(1)) b.moveChar(size.x - 1, kRightArrow, static_cast<uint8_t>(getColor(4)), 1);
    if (state & sfSelected) {
        if (canScroll(-1)) b.moveChar(0, kLeftArrow, static_cast<uint8_t>(getColor(4)), 1);
        // Selection columns are measured from firstPos; a part scrolled off to the left starts at
        // 0, and the right end is clipped to the text area.
        int l = selStart <= firstPos ? 0 : width(firstPos, selStart);
        int r = selEnd <= firstPos ? 0 : width(firstPos, selEnd);
        r = std::min(size.x - 2, r);
        if (l < r) b.moveChar(l + 1, 0, static_cast<uint8_t>(getColor(3)), r - l);
    }
    writeLine(0, 0, size.x, size.y, b);
    // The cursor goes one cell right of the width from firstPos to curPos, past the left arrow
    // cell.
    setCursor(width(firstPos, curPos) + 1, 0);
}

int TInputLine::mouseDelta(const TEvent& event) {
    TPoint mouse = makeLocal(event.mouse.where);
    // The first and last columns are the scroll arrows: -1 for left, 1 for right, 0 for the text.
    if (mouse.x <= 0) return -1;
    if (mouse.x >= size.x - 1) return 1;
    return 0;
}

int TInputLine::mousePos(const TEvent& event) {
    TPoint mouse = makeLocal(event.mouse.where);
    // Column 0 maps like column 1, so a click on the left edge gives firstPos.
    return posAtColumn(firstPos, std::max(mouse.x, 1) - 1);
}

void TInputLine::deleteSelect() {
    // An empty selection deletes nothing and leaves curPos where it is.
    if (selStart < selEnd) {
        data.erase(selStart, selEnd - selStart);
        curPos = selStart;
    }
}

void TInputLine::adjustSelectBlock() {
    if (curPos < anchor) {
        selStart = curPos;
        selEnd = anchor;
    } else {
        selStart = anchor;
        selEnd = curPos;
    }
}

void TInputLine::selectAll(bool enable) {
    selStart = 0;
    // Selecting all puts the cursor at the end, or at 0 when disabled; firstPos then moves forward
    // until the cursor fits.
    curPos = selEnd = enable ? static_cast<int>(data.size()) : 0;
    firstPos = 0;
    while (width(firstPos, curPos) > size.x - 2)
        firstPos = nextPos(firstPos);
    drawView();
}

void TInputLine::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    // Becoming selected, or activated while selected, selects all the text; losing either clears
    // the selection. A focus change only redraws.
    if (aState == sfSelected || (aState == sfActive && (state & sfSelected)))
        selectAll(enable);
    else if (aState == sfFocused)
        drawView();
}

void TInputLine::insertText(std::string_view s) {
    deleteSelect();
    // In overwrite mode the character under the cursor gives way, when the new one fits.
    int over = (state & sfCursorIns) ? charLen(curPos) : 0;
    // Byte lengths are checked, and an insertion that would pass maxLen is refused whole; the
    // selection was already deleted above.
    if (static_cast<int>(data.size()) - over + static_cast<int>(s.size()) > maxLen) return;
    data.erase(curPos, over);
    // firstPos moves back to the cursor, so the new text is not left off-screen.
    if (firstPos > curPos) firstPos = curPos;
    data.insert(curPos, s);
    curPos += static_cast<int>(s.size());
}

// Applies an editing key; false when the key is not one of the input line's.
bool TInputLine::handleKey(uint16_t key, const TEvent& event) {
    int len = static_cast<int>(data.size());
    switch (key) {
    case kbLeft:
        if (curPos > 0) curPos = prevPos(curPos);
        break;
    case kbRight:
        if (curPos < len) curPos = nextPos(curPos);
        break;
    case kbCtrlLeft:
        curPos = wordLeft(curPos);
        break;
    case kbCtrlRight:
        curPos = wordRight(curPos);
        break;
    case kbHome:
        curPos = 0;
        break;
    case kbEnd:
        curPos = len;
        break;
    case kbBack:
        if (curPos > 0) {
            int p = prevPos(curPos);
            data.erase(p, curPos - p);
            curPos = p;
            // firstPos also moves back one character, so the text shifts right as it shrinks.
            if (firstPos > 0) firstPos = prevPos(firstPos);
        }
        break;
    case kbDel:
        // Without a selection, Del selects the character under the cursor and deletes it through
        // deleteSelect.
        if (selStart == selEnd && curPos < len) {
            selStart = curPos;
            selEnd = nextPos(curPos);
        }
        deleteSelect();
        break;
    case kbIns:
        setState(sfCursorIns, !(state & sfCursorIns));
        break;
    default:
        // Keys that carry text with no char code insert that text. Printable single bytes other
        // than DEL insert one byte, and Ctrl-Y clears the line. Anything else is reported
        // unhandled.
        if (event.keyDown.textLength > 0 && event.keyDown.charScan.charCode == 0) {
            insertText(std::string_view(event.keyDown.text, event.keyDown.textLength));
        } else if (uint8_t ch = event.keyDown.charScan.charCode; ch >= ' ' && ch != 0x7F) {
            char c = static_cast<char>(ch);
            insertText(std::string_view(&c, 1));
        } else if (ch == kCtrlY) {
            data.clear();
            curPos = 0;
        } else {
            return false;
        }
    }
    return true;
}

void TInputLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (!(state & sfSelected)) return;
    if (event.what == evMouseDown) {
        int delta = mouseDelta(event);
        // A press on an arrow edge keeps scrolling while the button is held, as auto-repeat events
        // arrive.
        if (canScroll(delta)) {
            do {
                if (canScroll(delta)) {
                    scroll(delta);
                    drawView();
                }
            } while (mouseEvent(event, evMouseAuto));
        } else if (event.mouse.doubleClick) {
            selectAll(true);
        } else {
            // A drag anchors at the press position; each move sets the cursor, and auto events at
            // the edges also scroll.
            anchor = mousePos(event);
            do {
                if (event.what == evMouseAuto) {
                    delta = mouseDelta(event);
                    if (canScroll(delta)) scroll(delta);
                }
                curPos = mousePos(event);
                adjustSelectBlock();
                drawView();
            } while (mouseEvent(event, evMouseMove | evMouseAuto));
        }
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        uint16_t key = ctrlToArrow(event.keyDown.keyCode);
        // Only Shift with a cursor key extends the selection; the high byte of the key code is its
        // scan code.
        bool extend = (event.keyDown.controlKeyState & kbShift) && isPadKey(key >> 8);
        // Restored when the key is not handled, so a key passed on leaves the selection state
        // unchanged.
        int saveAnchor = anchor;
        if (extend) {
            if (anchor < 0) anchor = curPos;
        } else {
            anchor = -1;
        }
        if (!handleKey(key, event)) {
            anchor = saveAnchor;
            return;
        }
        // Without an anchor the selection is cleared.
        if (anchor < 0)
            selStart = selEnd = 0;
        else
            adjustSelectBlock();
        if (firstPos > curPos) firstPos = curPos;
        // Scrolls right until the text between firstPos and the cursor fits the size.x - 2 text
        // cells.
        while (width(firstPos, curPos) > size.x - 2 && firstPos < curPos)
            firstPos = nextPos(firstPos);
        drawView();
        clearEvent(event);
    }
}
