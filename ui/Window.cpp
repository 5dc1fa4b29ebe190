/*
 * Builds the standard window on top of TGroup. The constructor adds a shadow, makes the window
 * selectable and brought to the front when selected, makes it grow with its owner, and inserts a
 * frame made by the factory. handleEvent passes each event to the group first and then handles
 * what is left: resize, close and zoom commands, Tab focus, selection by number, and the mouse
 * wheel. setState ties selection to the active state and to the window commands in the shared
 * command set. zoom switches between the largest size from sizeLimits and the bounds saved in
 * zoomRect.
 */
#include "ui/Window.h"

#include "ui/Frame.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

#include <cstdint>

// Global and writable; sizeLimits uses it as the minimum for every window.
TPoint minWinSize = {16, 6};

TWindow::TWindow(const TRect& bounds, const std::string& aTitle, short aNumber)
    : TGroup(bounds), zoomRect(getBounds()), number(aNumber), title(aTitle) {
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowAll | gfGrowRel;
    // createFrame comes from the virtual base TWindowInit, so it holds whatever factory the
    // most-derived class passed to it. A null factory falls back to initFrame, and a factory that
    // returns null leaves the window without a frame.
    auto factory = createFrame ? createFrame : &TWindow::initFrame;
    if ((frame = factory(getExtent())) != nullptr) insert(frame);
}

TWindow::~TWindow() {
    // Leave the owner the way TV's shutDown does: hidden first, so that the next window is
    // selected and the window commands follow it.
    if (owner) hide();
}

void TWindow::close() {
    // When valid refuses, nothing happens; otherwise the window is gone when this returns, so
    // callers must not touch members after it.
    if (valid(cmClose)) delete this;
}

TPalette& TWindow::getPalette() const {
    static TPalette palettes[3] = {TPalette("\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 8),
                                   TPalette("\x10\x11\x12\x13\x14\x15\x16\x17", 8),
                                   TPalette("\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F", 8)};
    // Any palette value outside 0..2 falls back to the blue palette.
    return palettes[palette >= 0 && palette <= 2 ? palette : 0];
}

// The room argument is ignored, so the whole title is returned.
std::string TWindow::getTitle(int) {
    return title;
}

void TWindow::handleEvent(TEvent& event) {
    // The group goes first so that subviews get the event; only events they leave uncleared reach
    // the window's own cases below.
    TGroup::handleEvent(event);
    if (event.what == evCommand) {
        void* target = event.message.infoPtr;
        switch (event.message.command) {
        case cmResize:
            if ((flags & (wfMove | wfGrow)) && owner) {
                TRect limits = owner->getExtent();
                TPoint minSize, maxSize;
                sizeLimits(minSize, maxSize);
                // wfMove and wfGrow have the same bits as dmDragMove and dmDragGrow (0x01, 0x02),
                // so the flags choose the drag modes and dragMode adds its limit bits.
                dragView(event, dragMode | (flags & (wfMove | wfGrow)), limits, minSize, maxSize);
                clearEvent(event);
            }
            break;
        case cmClose:
            // A null infoPtr addresses any window that gets the command; otherwise only the window
            // it points to responds.
            if ((flags & wfClose) && (target == nullptr || target == this)) {
                clearEvent(event);
                if (!(state & sfModal)) {
                    close(); // may delete this
                    return;
                }
                // A modal window is not deleted; cmCancel is posted so that its modal run can end.
                TEvent cancel = TEvent::command(cmCancel);
                putEvent(cancel);
            }
            break;
        case cmZoom:
            if ((flags & wfZoom) && (target == nullptr || target == this)) {
                zoom();
                clearEvent(event);
            }
            break;
        default:
            break;
        }
    } else if (event.what == evKeyDown) {
        switch (event.keyDown.keyCode) {
        case kbTab:
            focusNext(false);
            clearEvent(event);
            break;
        case kbShiftTab:
            focusNext(true);
            clearEvent(event);
            break;
        default:
            break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
               reinterpret_cast<intptr_t>(event.message.infoPtr) == number &&
               (options & ofSelectable)) {
        select();
        clearEvent(event);
    } else if (event.what == evMouseWheel && mouseInView(event.mouse.where)) {
        // The wheel over the frame scrolls the window's own vertical scroll bar.
        for (TView* v : subViews()) {
            auto* sb = dynamic_cast<TScrollBar*>(v);
            // Matches the one-column bar on the rightmost column, where standardScrollBar puts a
            // vertical bar; only the first such visible bar gets the wheel.
            if (sb && sb->size.x == 1 && sb->origin.x == size.x - 1 && (sb->state & sfVisible)) {
                sb->handleEvent(event);
                break;
            }
        }
    }
}

TFrame* TWindow::initFrame(TRect r) {
    return new TFrame(r);
}

void TWindow::setState(uint16_t aState, bool enable) {
    TGroup::setState(aState, enable);
    if (aState & sfSelected) {
        // This sets sfActive, not sfSelected, so the nested call does not recurse again.
        setState(sfActive, enable);
        TCommandSet windowCommands;
        windowCommands += cmNext;
        windowCommands += cmPrev;
        // cmNext and cmPrev always follow selection; the other commands follow only when their
        // flags are set. Deselecting disables the same set.
        if (flags & (wfGrow | wfMove)) windowCommands += cmResize;
        if (flags & wfClose) windowCommands += cmClose;
        if (flags & wfZoom) windowCommands += cmZoom;
        if (enable)
            enableCommands(windowCommands);
        else
            disableCommands(windowCommands);
    }
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
    TGroup::sizeLimits(min, max);
    // The maximum comes from the group; only the minimum is replaced.
    min = minWinSize;
}

TScrollBar* TWindow::standardScrollBar(uint16_t aOptions) {
    TRect r = getExtent();
    // For an extent of 40×10, a vertical bar is (39,1)-(40,9), leaving the frame corners free. A
    // horizontal bar is (2,9)-(38,10).
    if (aOptions & sbVertical)
        r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
    else
        r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
    auto* s = new TScrollBar(r);
    insert(s);
    // Post-processing lets the bar see keys that the focused view left unhandled.
    if (aOptions & sbHandleKeyboard) s->options |= ofPostProcess;
    return s;
}

void TWindow::zoom() {
    TPoint minSize, maxSize;
    sizeLimits(minSize, maxSize);
    // Any size other than the maximum saves the current bounds and fills the maximum from (0,0);
    // at the maximum, the saved bounds come back.
    if (size != maxSize) {
        zoomRect = getBounds();
        TRect r(0, 0, maxSize.x, maxSize.y);
        locate(r);
    } else {
        locate(zoomRect);
    }
}
