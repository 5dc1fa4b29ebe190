/*
 * Lays the items out in columns of size.y rows, with item i on row i % size.y. Each column starts
 * six cells past the widest text of the column before it. Mouse and arrow keys move sel. A hotkey,
 * space, or a release over sel calls press, which subclasses define along with mark and movedTo.
 */
#include "ui/Cluster.h"

#include "ui/Group.h"
#include "ui/HotKey.h"
#include "ui/Keys.h"

// Moves each text out of the TSItem chain and deletes the node, so the chain is gone afterwards.
TCluster::TCluster(const TRect& bounds, TSItem* aStrings) : TView(bounds) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    while (aStrings) {
        TSItem* p = aStrings;
        strings.push_back(std::move(p->value));
        aStrings = p->next;
        delete p;
    }
    setCursor(2, 0);
    showCursor();
}

TPalette& TCluster::getPalette() const {
    static TPalette palette("\x10\x11\x12\x12\x1F", 5);
    return palette;
}

uint16_t TCluster::dataSize() {
    return 2;
}

// The record holds the value as a little-endian 16-bit word.
void TCluster::getData(void* rec) {
    auto* p = static_cast<uint8_t*>(rec);
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void TCluster::setData(void* rec) {
    const auto* p = static_cast<const uint8_t*>(rec);
    value = static_cast<uint16_t>(p[0] | (p[1] << 8));
    drawView();
}

uint16_t TCluster::getHelpCtx() {
    if (helpCtx == hcNoContext) return hcNoContext;
    // Each item gets its own help context, numbered on from helpCtx.
    return static_cast<uint16_t>(helpCtx + sel);
}

bool TCluster::mark(int) {
    return false;
}
void TCluster::movedTo(int) {}
void TCluster::press(int) {}

void TCluster::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    // The test is for equality, so only a call with sfSelected or sfDisabled alone redraws.
    if (aState == sfSelected || aState == sfDisabled) drawView();
}

int TCluster::row(int item) const {
    return size.y > 0 ? item % size.y : 0;
}

// Columns are as wide as their longest text plus the icon and a gap of six.
int TCluster::column(int item) const {
    // Take size.y of 2 and texts of length 5, 1 and 5: item 2 starts the second column at 0 + 5 +
    // 6 = 11. For items past the last one, l keeps the length of the last text.
    if (size.y <= 0 || item < size.y) return 0;
    int width = 0;
    int col = -6;
    int l = 0;
    for (int i = 0; i <= item; ++i) {
        if (i % size.y == 0) {
            col += width + 6;
            width = 0;
        }
        if (i < count()) l = cstrLen(strings[i]);
        width = std::max(width, l);
    }
    return col;
}

int TCluster::findSel(TPoint p) const {
    if (!getExtent().contains(p)) return -1;
    int i = 0;
    // Steps one column at a time while the next column starts at or left of p.x, then adds the
    // row. A row with no item gives -1.
    while (i + size.y < count() && p.x >= column(i + size.y))
        i += size.y;
    int s = i + p.y;
    return s < count() ? s : -1;
}

void TCluster::drawBox(std::string_view icon, char marker) {
    uint16_t cNorm = (state & sfDisabled) ? getColor(0x0505) : getColor(0x0301);
    uint16_t cSel = getColor(0x0402);
    TDrawBuffer b;
    for (int i = 0; i < size.y; ++i) {
        b.moveChar(0, ' ', static_cast<uint8_t>(cNorm), size.x);
        for (int j = 0; j <= (count() - 1) / size.y + 1; ++j) {
            int cur = j * size.y + i;
            if (cur >= count()) continue;
            int col = column(cur);
            if (col >= size.x) continue;
            uint16_t color = (cur == sel && (state & sfSelected)) ? cSel : cNorm;
            b.moveChar(col, ' ', static_cast<uint8_t>(color), size.x - col);
            b.moveCStr(col, icon, color);
            if (mark(cur)) b.moveChar(col + 2, marker, 0, 1);
            b.moveCStr(col + 5, strings[cur], color);
        }
        writeBuf(0, i, size.x, 1, b);
    }
    setCursor(column(sel) + 2, row(sel));
}

void TCluster::moveSel(int to) {
    sel = to;
    movedTo(sel);
    drawView();
}

void TCluster::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    // An empty cluster ignores clicks and keys, which keeps the wrapping arithmetic below away
    // from an n of 0.
    if (!(options & ofSelectable) || count() == 0) return;
    if (event.what == evMouseDown) {
        int i = findSel(makeLocal(event.mouse.where));
        // A click sets sel at once. press follows only when the release is over that same item,
        // and the cursor shows whether the pointer is over it.
        if (i != -1) sel = i;
        drawView();
        do {
            if (findSel(makeLocal(event.mouse.where)) == sel)
                showCursor();
            else
                hideCursor();
        } while (mouseEvent(event, evMouseMove));
        showCursor();
        if (findSel(makeLocal(event.mouse.where)) == sel) {
            press(sel);
            drawView();
        }
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown) return;
    bool focused = (state & sfFocused) != 0;
    int n = count();
    int h = std::max(size.y, 1);
    switch (event.keyDown.keyCode) {
    case kbUp:
        if (!focused) return;
        moveSel(sel > 0 ? sel - 1 : n - 1);
        clearEvent(event);
        return;
    case kbDown:
        if (!focused) return;
        moveSel(sel + 1 < n ? sel + 1 : 0);
        clearEvent(event);
        return;
    case kbRight: {
        if (!focused) return;
        // Moves to the next column on the same row, or else to the next row of the first column.
        // With n 5, h 2 and sel 4, s is 6, then (4 + 1) % 2 = 1.
        int s = sel + h;
        if (s >= n) {
            s = (sel + 1) % h;
            if (s >= n) s = 0;
        }
        moveSel(s);
        clearEvent(event);
        return;
    }
    case kbLeft: {
        if (!focused) return;
        int s;
        if (sel > 0) {
            s = sel - h;
            if (s < 0) {
                // Wraps to the last column, one row up. With n 5, h 3 and sel 2, s is -1, then 6 -
                // 1 - 1 = 4. It is clamped to n - 1 when that slot is empty.
                s = ((n + h - 1) / h) * h + s - 1;
                if (s >= n) s = n - 1;
            }
        } else {
            s = n - 1;
        }
        moveSel(s);
        clearEvent(event);
        return;
    }
    default:
        break;
    }
    uint8_t charCode = event.keyDown.charScan.charCode;
    for (int i = 0; i < n; ++i) {
        char c = hotKey(strings[i]);
        if (c == 0) continue;
        uint16_t alt = getAltCode(c);
        bool plainOk = (owner && owner->phase == phPostProcess) || focused;
        // Alt plus the hotkey always works. The plain letter works only when focused or in the
        // owner's post-process phase. Either way, the item is pressed only if focus() succeeds.
        if ((alt != 0 && alt == event.keyDown.keyCode) || (plainOk && isHotKeyChar(c, charCode))) {
            if (!focus()) return;
            sel = i;
            movedTo(sel);
            press(sel);
            drawView();
            clearEvent(event);
            return;
        }
    }
    if (charCode == ' ' && focused) {
        press(sel);
        drawView();
        clearEvent(event);
    }
}
