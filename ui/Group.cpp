/*
 * Keeps child views in a vector ordered from back to front, so the front-most view is the last
 * element. Insertion, removal, state changes and resizing are wrapped in lock() and unlock().
 * These work as a counter that puts off drawing until the outermost unlock. Focused events pass
 * through three phases: pre-process views, then the current view, then post-process views.
 * Positional events go to the front-most view under the mouse, and other events go to every view
 * until one clears them. execute() and execView() run a modal loop that ends when endModal stores
 * a non-zero command that valid() accepts.
 */
#include "ui/Group.h"

#include "ui/Keys.h"

#include <algorithm>

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
    options |= ofSelectable | ofBuffered;
    // All event bits are taken here because doHandleEvent filters again by each child's own
    // eventMask.
    eventMask = 0xFFFF;
}

TGroup::~TGroup() {
    // Destroy front to back; each child's destructor takes itself out of the list.
    lockFlag = 1;
    while (!children_.empty()) {
        // The front-most view goes first; removeView clears its owner before it is deleted.
        TView* p = children_.back();
        removeView(p);
        delete p;
    }
    current = nullptr;
}

int TGroup::indexOf(const TView* p) const {
    auto it = std::find(children_.begin(), children_.end(), p);
    // Indices count from the back-most view at 0; -1 means 'p' is not a child.
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

void TGroup::insert(TView* p) {
    insertBefore(p, first());
}

// A null target puts 'p' at index 0, behind everything; otherwise 'p' goes one place after the
// target, e.g. [A,B,C] with target B becomes [A,B,p,C]; a target not found puts 'p' at the front.
void TGroup::insertView(TView* p, TView* target) {
    p->owner = this;
    if (!target) {
        children_.insert(children_.begin(), p);
    } else {
        int i = indexOf(target);
        children_.insert(children_.begin() + (i < 0 ? static_cast<int>(children_.size()) : i + 1),
                         p);
    }
}

void TGroup::insertBefore(TView* p, TView* target) {
    // Refuses a null view, a view that already has an owner, and a target owned by another group.
    if (!p || p->owner || (target && target->owner != this)) return;
    // Centres within this group's size, e.g. a 40-wide view in an 80-wide group gets origin.x 20.
    if (p->options & ofCenterX) p->origin.x = (size.x - p->size.x) / 2;
    if (p->options & ofCenterY) p->origin.y = (size.y - p->size.y) / 2;
    uint16_t saveState = p->state;
    // Hidden while inserted, so that visibility comes back through setState once the view has its
    // place.
    p->state &= ~sfVisible;
    // Drawn once, after the new view has its place and its selection.
    lock();
    insertView(p, target);
    if (saveState & sfVisible) p->setState(sfVisible, true);
    // A new child of an active group becomes active too.
    if (state & sfActive) p->setState(sfActive, true);
    unlock();
}

void TGroup::removeView(TView* p) {
    // Only unlinks, with no redraw and no change of current; the cleared owner lets insertBefore
    // accept the view again.
    auto it = std::find(children_.begin(), children_.end(), p);
    if (it == children_.end()) return;
    children_.erase(it);
    p->owner = nullptr;
}

void TGroup::remove(TView* p) {
    if (!p || p->owner != this) return;
    bool wasVisible = p->state & sfVisible;
    // The current view loses its focus and selection first, so no child is left current.
    if (current == p) {
        if (state & sfFocused) p->setState(sfFocused, false);
        p->state &= ~sfSelected;
        current = nullptr;
    }
    removeView(p);
    if (wasVisible) drawView();
    // A new current view is picked only when the removed one could have been current and the group
    // is not locked.
    if ((p->options & ofSelectable) && !current && lockFlag == 0) resetCurrent();
}

void TGroup::forEach(const std::function<void(TView*)>& func) {
    // A copy, so that a view may remove itself or others while the loop runs.
    std::vector<TView*> views(children_.rbegin(), children_.rend());
    // The reversed copy runs front to back; the owner check skips views removed by an earlier
    // call.
    for (TView* v : views)
        if (v->owner == this) func(v);
}

TView* TGroup::firstThat(const std::function<bool(TView*)>& test) {
    // Walks the live list front to back, so 'test' must not insert or remove views.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (test(*it)) return *it;
    return nullptr;
}

TView* TGroup::firstMatch(uint16_t aState, uint16_t aOptions) {
    return firstThat([&](TView* v) {
        // Every bit of both masks must be set; zero masks match any view.
        return (v->state & aState) == aState && (v->options & aOptions) == aOptions;
    });
}

void TGroup::draw() {
    // Back to front, so views in front are drawn last and cover those behind.
    for (TView* v : children_)
        v->drawView();
}

void TGroup::unlock() {
    // Draws only when the outermost lock is released: two lock() calls give 2, the first unlock()
    // leaves 1 and draws nothing, the second reaches 0 and draws; an unlock() without a lock does
    // nothing.
    if (lockFlag > 0 && --lockFlag == 0) drawView();
}

void TGroup::doHandleEvent(TView* p, TEvent& event) {
    // Disabled views still receive events other than positional and focused ones.
    if (!p || ((p->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents))))
        return;
    switch (phase) {
    case phPreProcess:
        if (!(p->options & ofPreProcess)) return;
        break;
    case phPostProcess:
        if (!(p->options & ofPostProcess)) return;
        break;
    default:
        break;
    }
    if (event.what & p->eventMask) p->handleEvent(event);
}

void TGroup::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    // Each pass stops offering the event once a view clears it to evNothing; the current view can
    // see it more than once if it also has ofPreProcess or ofPostProcess.
    if (event.what & focusedEvents) {
        phase = phPreProcess;
        forEach([&](TView* v) {
            if (event.what != evNothing) doHandleEvent(v, event);
        });
        phase = phFocused;
        if (event.what != evNothing) doHandleEvent(current, event);
        phase = phPostProcess;
        forEach([&](TView* v) {
            if (event.what != evNothing) doHandleEvent(v, event);
        });
        // Reset so that later calls of doHandleEvent are not filtered by phase.
        phase = phFocused;
    } else if (event.what & positionalEvents) {
        phase = phFocused;
        TView* p = firstThat([&](TView* v) { return v->containsMouse(event); });
        if (p) doHandleEvent(p, event);
    } else if (event.what != evNothing) {
        phase = phFocused;
        forEach([&](TView* v) {
            if (event.what != evNothing) doHandleEvent(v, event);
        });
    }
}

void TGroup::changeBounds(const TRect& bounds) {
    // The change in size, e.g. going from 80x25 to 100x25 gives d = (20, 0); a pure move leaves
    // the children's bounds alone.
    TPoint d = (bounds.b - bounds.a) - size;
    if (d.x == 0 && d.y == 0) {
        setBounds(bounds);
        drawView();
        return;
    }
    lock();
    setBounds(bounds);
    // A copy, in case a child's changeBounds alters the list; each child derives its bounds from
    // d, and one draw follows at unlock.
    for (TView* v : std::vector<TView*>(children_)) {
        TRect r;
        v->calcBounds(r, d);
        v->changeBounds(r);
    }
    unlock();
}

void TGroup::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    // Activation and dragging reach every child under one lock; focus reaches only the current
    // view.
    if (aState & (sfActive | sfDragging)) {
        lock();
        forEach([&](TView* v) { v->setState(aState, enable); });
        unlock();
    }
    if ((aState & sfFocused) && current) current->setState(sfFocused, enable);
}

bool TGroup::valid(uint16_t command) {
    // Losing focus asks only the current view, and only when it has ofValidate; other commands ask
    // each child back to front and stop at the first refusal.
    if (command == cmReleasedFocus) {
        if (current && (current->options & ofValidate)) return current->valid(command);
        return true;
    }
    for (TView* v : children_)
        if (!v->valid(command)) return false;
    return true;
}

void TGroup::endModal(uint16_t command) {
    if (state & sfModal)
        endState = command;
    else
        TView::endModal(command);
}

void TGroup::eventError(TEvent& event) {
    // Unhandled events climb the owner chain; a group without an owner drops them.
    if (owner) owner->eventError(event);
}

uint16_t TGroup::execute() {
    // The inner loop runs until endModal sets endState non-zero, so a command of 0 cannot end it;
    // the outer loop starts again when valid() refuses that command.
    do {
        endState = 0;
        do {
            TEvent e;
            getEvent(e);
            handleEvent(e);
            if (e.what != evNothing) eventError(e);
        } while (endState == 0);
    } while (!valid(endState));
    return endState;
}

uint16_t TGroup::execView(TView* p) {
    if (!p) return cmCancel;
    // Everything changed below is saved first and restored after the modal run.
    uint16_t saveOptions = p->options;
    TGroup* saveOwner = p->owner;
    TView* saveTopView = TheTopView;
    TView* saveCurrent = current;
    TCommandSet saveCommands;
    getCommands(saveCommands);
    TheTopView = p;
    p->options &= ~ofSelectable;
    p->setState(sfModal, true);
    // enterSelect keeps the previous current view selected; leaveSelect on return unselects 'p'
    // without selecting the old view again, which never lost its selection.
    setCurrent(p, enterSelect);
    // Only a view with no owner is inserted here, and it is removed again after the run.
    if (!saveOwner) insert(p);
    uint16_t retval = p->execute();
    if (!saveOwner) remove(p);
    setCurrent(saveCurrent, leaveSelect);
    p->setState(sfModal, false);
    p->options = saveOptions;
    TheTopView = saveTopView;
    setCommands(saveCommands);
    return retval;
}

uint16_t TGroup::getHelpCtx() {
    uint16_t h = hcNoContext;
    // The current view's help context wins; the group's own is the fallback when it has none.
    if (current) h = current->getHelpCtx();
    if (h == hcNoContext) h = TView::getHelpCtx();
    return h;
}

uint16_t TGroup::dataSize() {
    uint16_t t = 0;
    for (TView* v : children_)
        t += v->dataSize();
    return t;
}

void TGroup::getData(void* rec) {
    auto* p = static_cast<char*>(rec);
    for (TView* v : children_) {
        // Each child's data starts at the sum of the sizes before it, e.g. sizes 2, 0 and 4 give
        // offsets 0, 2 and 2; 'rec' must hold dataSize() bytes.
        v->getData(p);
        p += v->dataSize();
    }
}

void TGroup::setData(void* rec) {
    auto* p = static_cast<char*>(rec);
    for (TView* v : children_) {
        v->setData(p);
        p += v->dataSize();
    }
}

void TGroup::setCurrent(TView* p, selectMode mode) {
    if (current == p) return;
    lock();
    // Focus moves only while the group itself is focused.
    if (current && (state & sfFocused)) current->setState(sfFocused, false);
    // enterSelect leaves the old view selected and leaveSelect leaves the new one unselected;
    // normalSelect makes both changes.
    if (mode != enterSelect && current) current->setState(sfSelected, false);
    if (mode != leaveSelect && p) p->setState(sfSelected, true);
    if (p && (state & sfFocused)) p->setState(sfFocused, true);
    current = p;
    unlock();
}

void TGroup::resetCurrent() {
    // With no visible selectable view this clears current.
    setCurrent(firstMatch(sfVisible, ofSelectable), normalSelect);
}

TView* TGroup::findNext(bool forwards) {
    if (!current || children_.empty()) return nullptr;
    int n = static_cast<int>(children_.size());
    int start = indexOf(current);
    int i = start;
    // Forwards goes towards the back (the order of TV's next()), backwards in insertion order.
    do {
        // E.g. with 4 views and current at index 0, forwards tries 3, 2, 1 and backwards 1, 2, 3.
        i = forwards ? (i - 1 + n) % n : (i + 1) % n;
        TView* p = children_[i];
        // Only visible, enabled, selectable views qualify; coming back to current means no other
        // view does.
        if ((p->state & (sfVisible | sfDisabled)) == sfVisible && (p->options & ofSelectable))
            return i == start ? nullptr : p;
    } while (i != start);
    return nullptr;
}

bool TGroup::focusNext(bool forwards) {
    TView* p = findNext(forwards);
    // True when there is nothing to move to; otherwise what focus() reports.
    return p ? p->focus() : true;
}

void TGroup::selectNext(bool forwards) {
    if (TView* p = findNext(forwards)) p->select();
}
