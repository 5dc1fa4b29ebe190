/*
 * Provides the base view's geometry, clipping, colour mapping, event plumbing, focus and the
 * shared command set. Each view works in local coordinates, converted by summing the origins up
 * the owner chain. Every screen write goes through computeClip, which finds the visible rectangle
 * and the sibling views lying in front, and then through putCell, which writes only uncovered
 * cells and dims cells under a shadow. Colours are palette indices mapped up the owner chain, and
 * events are fetched and posted through the owners as well.
 */
#include "ui/View.h"

#include "ui/Group.h"
#include "ui/platform/Screen.h"

#include <climits>
#include <utility>
#include <vector>

TCommandSet TView::curCommandSet = [] {
    TCommandSet s;
    s.enableAll();
    // The window commands start disabled, as no window is open.
    s.disableCmd(cmZoom);
    s.disableCmd(cmClose);
    s.disableCmd(cmResize);
    s.disableCmd(cmNext);
    s.disableCmd(cmPrev);
    return s;
}();
// Set by the command-set methods below whenever a change actually alters the set.
bool TView::commandSetChanged = false;
TView* TView::TheTopView = nullptr;

namespace {
TView* gScreenRoot = nullptr;

struct Occluder {
    TRect rect;
    bool shadow;
};

// Where a view may write: its visible part of the screen, minus what lies in front of it.
struct ClipInfo {
    TRect clip;
    TPoint globalOrigin;
    std::vector<Occluder> occluders;
};

bool computeClip(const TView* view, ClipInfo& info) {
    if (!(view->state & sfVisible)) return false;
    // The clip starts as the view's own screen rectangle and is cut by each ancestor's rectangle
    // on the way up.
    info.globalOrigin = view->makeGlobal({0, 0});
    info.clip = TRect(info.globalOrigin, info.globalOrigin + view->size);
    const TView* v = view;
    while (v->owner) {
        const TGroup* g = v->owner;
        // A hidden or locked ancestor means nothing may be drawn.
        if (!(g->state & sfVisible) || g->lockFlag > 0) return false;
        TPoint go = g->makeGlobal({0, 0});
        TRect gr(go, go + g->size);
        info.clip.intersect(gr);
        const auto& kids = g->subViews();
        // Views after v in its owner's list lie in front of it and cover it.
        for (size_t j = static_cast<size_t>(g->indexOf(v)) + 1; j < kids.size(); ++j) {
            const TView* s = kids[j];
            if (!(s->state & sfVisible)) continue;
            TRect sr = s->getBounds();
            sr.move(go.x, go.y);
            info.occluders.push_back({sr, false});
            if (s->state & sfShadow) {
                // A shadow is two columns wide to the right of the view, starting one row down,
                // plus one row under it, starting two columns in. Both parts are cut to the
                // owner's rectangle.
                TRect right(sr.b.x, sr.a.y + 1, sr.b.x + 2, sr.b.y + 1);
                TRect bottom(sr.a.x + 2, sr.b.y, sr.b.x, sr.b.y + 1);
                info.occluders.push_back({right.intersect(gr), true});
                info.occluders.push_back({bottom.intersect(gr), true});
            }
        }
        v = g;
    }
    // The chain must end at the screen root, so a view outside the on-screen tree draws nothing.
    return v == gScreenRoot && !info.clip.isEmpty();
}

void putCell(const ClipInfo& info, TPoint p, const TScreenCell& c) {
    // An opaque view in front discards the cell, while shadows over it only change its attribute
    // to shadowAttr. A null screen cell is skipped.
    if (!info.clip.contains(p)) return;
    bool shaded = false;
    for (const auto& o : info.occluders) {
        if (!o.rect.contains(p)) continue;
        if (!o.shadow) return;
        shaded = true;
    }
    TScreenCell* dst = TScreen::cell(p.x, p.y);
    if (!dst) return;
    *dst = c;
    if (shaded) dst->attr = shadowAttr;
}
} // namespace

void setScreenRoot(TView* root) {
    gScreenRoot = root;
}

TView::TView(const TRect& bounds) : origin{0, 0}, size{0, 0}, cursor{0, 0} {
    setBounds(bounds);
}

TView::~TView() {
    // Before it goes, the view leaves its owner's list and stops being the top view.
    if (owner) owner->remove(this);
    if (TheTopView == this) TheTopView = nullptr;
}

TRect TView::getBounds() const {
    return TRect(origin, origin + size);
}
TRect TView::getExtent() const {
    return TRect(0, 0, size.x, size.y);
}

TRect TView::getClipRect() const {
    TRect clip = getBounds();
    // Intersects with the owner's clip recursively in owner coordinates, then shifts the result
    // into this view's coordinates.
    if (owner) clip.intersect(owner->getClipRect());
    clip.move(-origin.x, -origin.y);
    return clip;
}

bool TView::containsMouse(const TEvent& event) const {
    return (state & sfVisible) && mouseInView(event.mouse.where);
}

bool TView::mouseInView(TPoint mouse) const {
    return getExtent().contains(makeLocal(mouse));
}

TPoint TView::makeGlobal(TPoint source) const {
    // Adds the origin of this view and of every owner, the root's included.
    for (const TView* v = this; v; v = v->owner)
        source += v->origin;
    return source;
}

TPoint TView::makeLocal(TPoint source) const {
    for (const TView* v = this; v; v = v->owner)
        source -= v->origin;
    return source;
}

void TView::sizeLimits(TPoint& min, TPoint& max) {
    min = {0, 0};
    if (owner)
        max = owner->size;
    else
        max = {INT_MAX, INT_MAX};
}

void TView::calcBounds(TRect& bounds, TPoint delta) {
    bounds = getBounds();
    // A view that does not grow with its owner keeps its size: a dialog squeezed by a small
    // screen for a moment would otherwise lose its buttons for good.
    if (!(growMode & gfGrowAll)) return;
    TPoint s = owner ? owner->size : TPoint{0, 0};
    auto grow = [&](int& i, int sz, int d) {
        if (growMode & gfGrowRel) {
            // Relative growth scales by the new owner size over the old size (sz - d), with
            // rounding: a coordinate of 40, with the owner growing from 80 to 100, becomes
            // (40*100+40)/80 = 50. An old size of zero would divide by zero and is skipped.
            if (sz != d) i = (i * sz + ((sz - d) >> 1)) / (sz - d);
        } else {
            i += d;
        }
    };
    if (growMode & gfGrowLoX) grow(bounds.a.x, s.x, delta.x);
    if (growMode & gfGrowHiX) grow(bounds.b.x, s.x, delta.x);
    if (growMode & gfGrowLoY) grow(bounds.a.y, s.y, delta.y);
    if (growMode & gfGrowHiY) grow(bounds.b.y, s.y, delta.y);
    TPoint minLim, maxLim;
    sizeLimits(minLim, maxLim);
    // The size is clamped to sizeLimits; if the maximum is below the minimum, the minimum wins.
    bounds.b.x =
        bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, minLim.x, std::max(minLim.x, maxLim.x));
    bounds.b.y =
        bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, minLim.y, std::max(minLim.y, maxLim.y));
}

void TView::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    drawView();
}

void TView::setBounds(const TRect& bounds) {
    origin = bounds.a;
    size = bounds.b - bounds.a;
    // Negative sizes become zero.
    size.x = std::max(size.x, 0);
    size.y = std::max(size.y, 0);
}

void TView::locate(TRect& bounds) {
    TPoint minLim, maxLim;
    sizeLimits(minLim, maxLim);
    bounds.b.x =
        bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, minLim.x, std::max(minLim.x, maxLim.x));
    bounds.b.y =
        bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, minLim.y, std::max(minLim.y, maxLim.y));
    // An unchanged rectangle does nothing; otherwise the owner is redrawn to clear what the old
    // position left behind.
    if (bounds == getBounds()) return;
    changeBounds(bounds);
    if (owner && (state & sfVisible)) owner->drawView();
}

void TView::growTo(int x, int y) {
    TRect r(origin.x, origin.y, origin.x + x, origin.y + y);
    locate(r);
}

void TView::moveTo(int x, int y) {
    TRect r(x, y, x + size.x, y + size.y);
    locate(r);
}

void TView::draw() {
    TDrawBuffer b;
    // Fills with blanks; writeLine repeats the one row over every line of the view.
    b.moveChar(0, ' ', static_cast<uint8_t>(getColor(1)), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

bool TView::exposed() const {
    ClipInfo info;
    return computeClip(this, info);
}

bool TView::isCellVisible(TPoint local) const {
    ClipInfo info;
    if (!computeClip(this, info)) return false;
    TPoint p = info.globalOrigin + local;
    // Shadows do not hide a cell; only the clip or an opaque view in front does.
    if (!info.clip.contains(p)) return false;
    for (const auto& o : info.occluders)
        if (o.rect.contains(p) && !o.shadow) return false;
    return true;
}

void TView::drawView() {
    if (exposed()) draw();
}

void TView::writeBuf(int x, int y, int w, int h, const TScreenCell* cells) {
    ClipInfo info;
    if (!computeClip(this, info)) return;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c)
            putCell(info, info.globalOrigin + TPoint{x + c, y + r}, cells[r * w + c]);
        // The view's edge or a view in front may have cut a wide character in two.
        TScreen::mendRow(info.globalOrigin.y + y + r, info.globalOrigin.x + x - 1,
                         info.globalOrigin.x + x + w);
    }
}

void TView::writeBuf(int x, int y, int w, int h, const TDrawBuffer& b) {
    if (w <= 0 || h <= 0) return;
    // Rows are cut to what the buffer holds: a 200-cell buffer with w = 80 and h = 3 draws 2 rows.
    if (static_cast<long>(w) * h > b.size()) h = b.size() / w;
    writeBuf(x, y, w, h, b.data());
}

void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& b) {
    ClipInfo info;
    if (w <= 0 || !computeClip(this, info)) return;
    // w is capped to the buffer size, and the same row is written to each of the h lines.
    w = std::min(w, b.size());
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c)
            putCell(info, info.globalOrigin + TPoint{x + c, y + r}, b.data()[c]);
        TScreen::mendRow(info.globalOrigin.y + y + r, info.globalOrigin.x + x - 1,
                         info.globalOrigin.x + x + w);
    }
}

void TView::writeChar(int x, int y, char c, uint8_t color, int count) {
    if (count <= 0) return;
    TDrawBuffer b;
    // color is a palette index, mapped here before anything is written.
    b.moveChar(0, c, mapColor(color), count);
    writeLine(x, y, count, 1, b);
}

void TView::writeStr(int x, int y, std::string_view str, uint8_t color) {
    TDrawBuffer b;
    // Only as many cells as moveStr filled are written.
    int n = b.moveStr(0, str, mapColor(color));
    writeLine(x, y, n, 1, b);
}

TPalette& TView::getPalette() const {
    static TPalette empty;
    return empty;
}

uint8_t TView::mapColor(uint8_t color) const {
    // Index 0 is an error. Each view up the chain with a non-empty palette maps the index through
    // its entries 1..size, and empty palettes pass it on unchanged. An index past the end, or an
    // entry of 0, gives errorAttr.
    if (color == 0) return errorAttr;
    for (const TView* cur = this; cur; cur = cur->owner) {
        const TPalette& p = cur->getPalette();
        if (p.size() != 0) {
            if (color > p.size()) return errorAttr;
            color = p[color];
            if (color == 0) return errorAttr;
        }
    }
    return color;
}

uint16_t TView::getColor(uint16_t color) const {
    uint16_t result = 0;
    // Two indices may be packed, one per byte, and the high byte is mapped only when it is
    // non-zero: getColor(0x0301) maps 3 into the high byte and 1 into the low byte.
    if (color & 0xFF00) result = static_cast<uint16_t>(mapColor(color >> 8) << 8);
    result |= mapColor(color & 0xFF);
    return result;
}

void TView::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        // A press on an unselected, enabled, selectable view focuses it. The press is consumed
        // unless focusing worked and ofFirstClick lets the click through as well.
        if (!(state & (sfSelected | sfDisabled)) && (options & ofSelectable)) {
            if (!focus() || !(options & ofFirstClick)) clearEvent(event);
        }
    }
}

void TView::clearEvent(TEvent& event) {
    event.what = evNothing;
    // infoPtr records the handler, which message() returns to its caller.
    event.message.infoPtr = this;
}

void TView::getEvent(TEvent& event) {
    if (owner)
        owner->getEvent(event);
    else
        event.what = evNothing;
}

void TView::putEvent(TEvent& event) {
    if (owner) owner->putEvent(event);
}

bool TView::eventAvail() {
    TEvent event;
    getEvent(event);
    // Peeks by taking an event and putting it back.
    if (event.what != evNothing) putEvent(event);
    return event.what != evNothing;
}

bool TView::mouseEvent(TEvent& event, uint16_t mask) {
    do {
        getEvent(event);
    } while (!(event.what & (mask | evMouseUp)));
    return event.what != evMouseUp;
}

void TView::keyEvent(TEvent& event) {
    do {
        // Discards every event until a key press arrives.
        getEvent(event);
    } while (event.what != evKeyDown);
}

void TView::endModal(uint16_t command) {
    TView* top = topView();
    // Only the top view ends modality; any other view passes the command to it.
    if (top && top != this) top->endModal(command);
}

uint16_t TView::execute() {
    return cmCancel;
}

bool TView::valid(uint16_t) {
    return true;
}

void TView::setState(uint16_t aState, bool enable) {
    if (enable)
        state |= aState;
    else
        state &= ~aState;
    // Without an owner, only the bits change.
    if (!owner) return;
    switch (aState) {
    case sfVisible:
        owner->drawView();
        // A selectable view's visibility changes which view can be current, so the owner picks
        // again.
        if (options & ofSelectable) owner->resetCurrent();
        break;
    case sfShadow:
        owner->drawView();
        break;
    case sfFocused:
        message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
        break;
    default:
        break;
    }
}

void TView::hide() {
    if (state & sfVisible) setState(sfVisible, false);
}

void TView::show() {
    if (!(state & sfVisible)) setState(sfVisible, true);
}

void TView::select() {
    if (!(options & ofSelectable)) return;
    if (options & ofTopSelect)
        makeFirst();
    else if (owner)
        owner->setCurrent(this, normalSelect);
}

bool TView::focus() {
    bool result = true;
    // A view that is already selected or modal needs nothing done. Otherwise its owner is focused
    // first, and then the owner's current view, if it validates, may refuse to give up focus
    // through valid(cmReleasedFocus).
    if (!(state & (sfSelected | sfModal))) {
        if (owner) {
            result = owner->focus();
            if (result) {
                if (!owner->current || !(owner->current->options & ofValidate) ||
                    owner->current->valid(cmReleasedFocus))
                    select();
                else
                    return false;
            }
        }
    }
    return result;
}

void TView::makeFirst() {
    putInFrontOf(owner ? owner->first() : nullptr);
}

void TView::putInFrontOf(TView* target) {
    if (!owner || target == this || (target && target->owner != owner)) return;
    // A view that is already first stays where it is.
    if (target == nullptr && owner->first() == this) return;
    TGroup* g = owner; // remove() clears owner
    g->lock();
    g->remove(this);
    g->insertBefore(this, target);
    g->unlock();
}

TView* TView::topView() {
    // TheTopView takes precedence; otherwise this returns the nearest modal view up the chain, or
    // null.
    if (TheTopView) return TheTopView;
    TView* p = this;
    while (p && !(p->state & sfModal))
        p = p->owner;
    return p;
}

TView* TView::next() const {
    if (!owner) return nullptr;
    int i = owner->indexOf(this);
    // next() is the entry before this one in the owner's list, and prev() is the entry after it.
    return i > 0 ? owner->subViews()[i - 1] : nullptr;
}

TView* TView::prev() const {
    if (!owner) return nullptr;
    int i = owner->indexOf(this);
    const auto& kids = owner->subViews();
    return i >= 0 && i + 1 < static_cast<int>(kids.size()) ? kids[i + 1] : nullptr;
}

void TView::setCursor(int x, int y) {
    // Only stores the position; nothing is redrawn here.
    cursor = {x, y};
}
void TView::showCursor() {
    setState(sfCursorVis, true);
}
void TView::hideCursor() {
    setState(sfCursorVis, false);
}
void TView::normalCursor() {
    setState(sfCursorIns, false);
}
void TView::blockCursor() {
    setState(sfCursorIns, true);
}

uint16_t TView::getHelpCtx() {
    // While the view is being dragged, the help context reports hcDragging.
    if (state & sfDragging) return hcDragging;
    return helpCtx;
}

uint16_t TView::dataSize() {
    return 0;
}
void TView::getData(void*) {}
void TView::setData(void*) {}

bool TView::commandEnabled(uint16_t command) {
    return curCommandSet.has(command);
}

void TView::enableCommands(const TCommandSet& commands) {
    TCommandSet before = curCommandSet;
    curCommandSet += commands;
    // The flag is set only when the set actually changes, and once true it stays true here.
    commandSetChanged = commandSetChanged || !(before == curCommandSet);
}

void TView::disableCommands(const TCommandSet& commands) {
    TCommandSet before = curCommandSet;
    curCommandSet -= commands;
    commandSetChanged = commandSetChanged || !(before == curCommandSet);
}

void TView::enableCommand(uint16_t command) {
    TCommandSet s;
    s += command;
    enableCommands(s);
}

void TView::disableCommand(uint16_t command) {
    TCommandSet s;
    s += command;
    disableCommands(s);
}

void TView::getCommands(TCommandSet& commands) {
    commands = curCommandSet;
}

void TView::setCommands(const TCommandSet& commands) {
    commandSetChanged = commandSetChanged || !(curCommandSet == commands);
    curCommandSet = commands;
}

void* message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr) {
    if (!receiver) return nullptr;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = infoPtr;
    receiver->handleEvent(event);
    // A handler that clears the event leaves itself in infoPtr, so the caller learns who answered;
    // an unhandled message returns null.
    if (event.what == evNothing) return event.message.infoPtr;
    return nullptr;
}
