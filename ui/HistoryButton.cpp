#include "ui/HistoryButton.h"

#include "sys/TextCut.h"
#include "ui/Group.h"
#include "ui/History.h"
#include "ui/HistoryWindow.h"
#include "ui/InputLine.h"
#include "ui/Keys.h"

#include <algorithm>

namespace {
// Rows of entries the drop-down list shows: at least enough for its scroll bar's arrows and
// one step between them, at most six.
constexpr int kMinListRows = 3;
constexpr int kMaxListRows = 6;
} // namespace

THistory::THistory(const TRect& bounds, TInputLine* aLink, uint8_t aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId) {
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

TPalette& THistory::getPalette() const {
    static TPalette palette("\x16\x17", 2);
    return palette;
}

void THistory::draw() {
    auto arrow = static_cast<uint8_t>(getColor(1));
    auto sides = static_cast<uint8_t>(getColor(2));
    TDrawBuffer b;
    b.moveChar(0, ' ', sides, size.x);
    b.moveGlyphs(0, "\xDE", sides);
    b.moveGlyphs(1, "\x19", arrow);
    b.moveGlyphs(2, "\xDD", sides);
    writeLine(0, 0, size.x, size.y, b);
}

THistoryWindow* THistory::initHistoryWindow(const TRect& bounds) {
    auto* w = new THistoryWindow(bounds, historyId);
    w->helpCtx = link->helpCtx;
    return w;
}

void THistory::recordHistory(const std::string& s) {
    historyAdd(historyId, s);
}

void THistory::openList() {
    if (!owner) return;
    recordHistory(link->data);
    // The list covers the line and drops below it, three to six rows as its entries need, kept
    // inside the owner (moved up when it would pass the bottom).
    int rows = std::clamp(historyCount(historyId), kMinListRows, kMaxListRows);
    TRect r = link->getBounds();
    r.a.x -= 1;
    r.b.x += 1;
    r.a.y -= 1;
    r.b.y = r.a.y + rows + 2;
    TRect extent = owner->getExtent();
    if (r.b.y > extent.b.y) r.move(0, -std::min(r.b.y - extent.b.y, r.a.y - extent.a.y));
    r.intersect(extent);
    if (r.b.x - r.a.x < 3 || r.b.y - r.a.y < 3) return;

    THistoryWindow* w = initHistoryWindow(r);
    if (!w) return;
    if (owner->execView(w) == cmOK) {
        link->data = cutText(w->getSelection(), static_cast<size_t>(link->maxLen));
        link->selectAll(true);
        link->drawView();
    }
    delete w;
}

void THistory::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (!link) return;
    bool open =
        event.what == evMouseDown ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbDown && (link->state & sfFocused));
    if (open) {
        clearEvent(event);
        if (link->focus()) openList();
    } else if (event.what == evBroadcast) {
        if ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
            event.message.command == cmRecordHistory)
            recordHistory(link->data);
    }
}
