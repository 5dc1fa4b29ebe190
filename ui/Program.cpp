/*
 * Runs the program's root view, which owns the desktop, status line and menu bar and publishes
 * them through static pointers for the rest of the code. getEvent first drains events queued by
 * putEvent. Otherwise it follows a pending screen resize, places the cursor, flushes the screen
 * and waits for input, calling idle when none arrives. handleEvent adds Alt+digit window selection
 * and cmQuit on top of TGroup. A resize re-bounds the program, pulls windows back into view,
 * broadcasts cmScreenResized and redraws.
 */
#include "ui/Program.h"

#include "ui/DeskTop.h"
#include "ui/EventQueue.h"
#include "ui/Keys.h"
#include "ui/Memory.h"
#include "ui/Menu.h"
#include "ui/StatusLine.h"
#include "ui/Window.h"
#include "ui/platform/Screen.h"

#include <algorithm>
#include <vector>

TProgram* TProgram::application = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
int TProgram::appPalette = apColor;
int TProgram::idleWaitMs = 50;

namespace {
TRect screenRect() {
    TScreen::driver(); // the screen takes the size of the device
    return TRect(0, 0, TScreen::screenWidth, TScreen::screenHeight);
}

// After a resize a centred dialog is centred again, and any other window that now reaches past
// its owner's edge moves back in (its top left corner first), so that no dialog waits for an
// answer out of sight.
void keepWindowsInView(TGroup* group) {
    // Iterates over a copy of the list, because changeBounds is called inside the loop. The min is
    // taken before the max, so a window wider than its group ends at 0. Example: a 30-wide window
    // at x 60 in an 80-wide group moves to min(60, 50) = 50.
    for (TView* v : std::vector<TView*>(group->subViews())) {
        if (!dynamic_cast<TWindow*>(v)) continue;
        TPoint at = v->origin;
        if (v->options & ofCenterX) at.x = (group->size.x - v->size.x) / 2;
        if (v->options & ofCenterY) at.y = (group->size.y - v->size.y) / 2;
        at.x = std::max(0, std::min(at.x, group->size.x - v->size.x));
        at.y = std::max(0, std::min(at.y, group->size.y - v->size.y));
        if (at.x != v->origin.x || at.y != v->origin.y) v->changeBounds(TRect(at, at + v->size));
    }
}
} // namespace

TProgram::TProgram() : TGroup(screenRect()) {
    application = this;
    setScreenRoot(this);
    initScreen();
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
    TScreen::clear();
    // Null factories fall back to the static init functions. Each view is inserted only when its
    // factory returns one, but the static pointer is set either way.
    auto makeDeskTop = createDeskTop ? createDeskTop : &TProgram::initDeskTop;
    auto makeStatusLine = createStatusLine ? createStatusLine : &TProgram::initStatusLine;
    auto makeMenuBar = createMenuBar ? createMenuBar : &TProgram::initMenuBar;
    if ((deskTop = makeDeskTop(getExtent())) != nullptr) insert(static_cast<TView*>(deskTop));
    if ((statusLine = makeStatusLine(getExtent())) != nullptr)
        insert(static_cast<TView*>(statusLine));
    if ((menuBar = makeMenuBar(getExtent())) != nullptr) insert(static_cast<TView*>(menuBar));
}

TProgram::~TProgram() {
    // Only the current application gives up the screen root; the view pointers are cleared
    // unconditionally.
    if (application == this) {
        application = nullptr;
        setScreenRoot(nullptr);
    }
    statusLine = nullptr;
    menuBar = nullptr;
    deskTop = nullptr;
    TheTopView = nullptr;
}

bool TProgram::canMoveFocus() {
    return static_cast<TView*>(deskTop)->valid(cmReleasedFocus);
}

void TProgram::getEvent(TEvent& event) {
    // Queued events come first and skip the resize check, the screen flush and idle.
    if (!pending_.empty()) {
        event = pending_.front();
        pending_.pop_front();
    } else {
        TDriver& d = TScreen::driver();
        TPoint newSize;
        if (d.takeResize(newSize)) screenResized(newSize);
        placeCursor();
        TScreen::flush();
        // Only an interactive driver waits idleWaitMs; otherwise the wait is 0.
        TEventQueue::getEvent(d, event, d.isInteractive() ? idleWaitMs : 0);
        if (event.what == evNothing) idle();
    }
    // Every key press, and any mouse press whose topmost hit is the status line, goes to the
    // status line before the caller sees the event. This gives it first claim on its hot keys.
    if (statusLine) {
        auto* sl = static_cast<TView*>(statusLine);
        if ((event.what & evKeyDown) ||
            ((event.what & evMouseDown) &&
             firstThat([&](TView* v) { return v->containsMouse(event); }) == sl))
            sl->handleEvent(event);
    }
}

TPalette& TProgram::getPalette() const {
    static TPalette palettes[3] = {TPalette(standardAppPalette(apColor)),
                                   TPalette(standardAppPalette(apBlackWhite)),
                                   TPalette(standardAppPalette(apMonochrome))};
    // appPalette is used directly as the index; any value outside 0..2 picks the first palette.
    return palettes[appPalette >= 0 && appPalette <= 2 ? appPalette : 0];
}

void TProgram::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        char c = getAltChar(event.keyDown.keyCode);
        if (c >= '1' && c <= '9' && deskTop) {
            // The window number travels as a pointer-sized integer. The key is consumed only when
            // some view answers the broadcast.
            if (message(static_cast<TView*>(deskTop), evBroadcast, cmSelectWindowNum,
                        reinterpret_cast<void*>(static_cast<intptr_t>(c - '0'))))
                clearEvent(event);
        }
    }
    TGroup::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

void TProgram::idle() {
    if (statusLine) statusLine->update();
    if (commandSetChanged) {
        message(this, evBroadcast, cmCommandSetChanged, nullptr);
        commandSetChanged = false;
    }
    restoreSafetyPool();
}

void TProgram::initScreen() {
    appPalette = TScreen::driver().hasColor() ? apColor : apMonochrome;
}

void TProgram::outOfMemory() {}

void TProgram::putEvent(TEvent& event) {
    pending_.push_back(event);
}

void TProgram::run() {
    execute();
}

TView* TProgram::validView(TView* p) {
    if (!p) return nullptr;
    // Low memory is checked before validity; in that case the view is destroyed without being
    // asked.
    if (lowMemory()) {
        delete p;
        outOfMemory();
        return nullptr;
    }
    if (!p->valid(cmValid)) {
        delete p;
        return nullptr;
    }
    return p;
}

void TProgram::screenResized(TPoint newSize) {
    TScreen::resize(newSize.x, newSize.y);
    changeBounds(TRect(0, 0, TScreen::screenWidth, TScreen::screenHeight));
    keepWindowsInView(this);
    if (deskTop) keepWindowsInView(deskTop);
    message(this, evBroadcast, cmScreenResized, nullptr);
    redrawScreen();
}

void TProgram::redrawScreen() {
    TScreen::clear();
    drawView();
    placeCursor();
    TScreen::flush();
}

void TProgram::placeCursor() {
    TView* v = this;
    // Follows the chain of current subviews down to the innermost focused view.
    while (auto* g = dynamic_cast<TGroup*>(v)) {
        if (!g->current) break;
        v = g->current;
    }
    // The cursor shows only when that view has both sfCursorVis and sfFocused and its cursor lies
    // inside the view on an uncovered cell. Otherwise it is hidden at 0,0.
    bool visible = v && (v->state & (sfCursorVis | sfFocused)) == (sfCursorVis | sfFocused) &&
                   v->getExtent().contains(v->cursor) && v->isCellVisible(v->cursor);
    TScreen::setCursor(visible ? v->makeGlobal(v->cursor) : TPoint{0, 0}, visible,
                       visible && (v->state & sfCursorIns));
}

TStatusLine* TProgram::initStatusLine(TRect) {
    return nullptr;
}
TMenuBar* TProgram::initMenuBar(TRect) {
    return nullptr;
}

TDeskTop* TProgram::initDeskTop(TRect r) {
    // Frees the top and bottom lines for the menu bar and status line: on 25 rows the desktop
    // spans rows 1 to 24.
    r.a.y++;
    r.b.y--;
    return new TDeskTop(r);
}

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::suspend() {
    TScreen::suspend();
}

void TApplication::resume() {
    TScreen::resume();
    // The queue is reset before redrawing, so input state from before the suspension is not
    // reused.
    TEventQueue::reset();
    redrawScreen();
}
