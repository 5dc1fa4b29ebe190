/*
 * Two list viewers over the group and item chains. Focusing a group broadcasts cmNewColorItem, and
 * the item list answers by switching to that group's chain. Focusing an item records its position
 * in its group and broadcasts cmNewColorIndex with the item's palette entry. The group list owns
 * and frees the chains, while the item list only points into them.
 */
#include "ui/ColorLists.h"

#include "ui/ColorCommands.h"
#include "ui/Group.h"

namespace {
template <class T> int chainLength(const T* p) {
    int n = 0;
    for (; p; p = p->next)
        ++n;
    return n;
}

// Returns the node at 0-based position 'item', or null when it is negative or past the end: for a
// chain of three, 2 gives the last node and 3 gives null.
template <class T> T* chainAt(T* p, int item) {
    if (item < 0) return nullptr;
    for (; p && item > 0; p = p->next)
        --item;
    return p;
}
} // namespace

TColorGroupList::TColorGroupList(const TRect& bounds, TScrollBar* aScrollBar, TColorGroup* aGroups)
    : TListViewer(bounds, 1, nullptr, aScrollBar), groups(aGroups) {
    enterSelects = false; // Enter presses the dialog's OK
    setRange(chainLength(groups));
}

TColorGroupList::~TColorGroupList() {
    freeColorGroups(groups);
}

void TColorGroupList::focusItem(int item) {
    TListViewer::focusItem(item);
    // Nothing is sent when no group sits at 'item', for instance when the chain is empty.
    if (TColorGroup* g = groupAt(item)) message(owner, evBroadcast, cmNewColorItem, g);
}

std::string TColorGroupList::getText(int item, int) {
    TColorGroup* g = groupAt(item);
    return g ? g->name : std::string();
}

TColorGroup* TColorGroupList::groupAt(int item) const {
    return chainAt(groups, item);
}

int TColorGroupList::getNumGroups() const {
    return chainLength(groups);
}

uint8_t TColorGroupList::getGroupIndex(int groupNum) const {
    TColorGroup* g = groupAt(groupNum);
    return g ? g->index : 0;
}

void TColorGroupList::setGroupIndex(int groupNum, uint8_t itemNum) {
    if (TColorGroup* g = groupAt(groupNum)) g->index = itemNum;
}

TColorItemList::TColorItemList(const TRect& bounds, TScrollBar* aScrollBar, TColorItem* aItems)
    : TListViewer(bounds, 1, nullptr, aScrollBar), items(aItems) {
    eventMask |= evBroadcast;
    enterSelects = false; // Enter presses the dialog's OK
    setRange(chainLength(items));
}

void TColorItemList::focusItem(int item) {
    TListViewer::focusItem(item);
    TColorItem* it = itemAt(item);
    if (!it) return;
    // Skipped while group is null, which handleEvent arranges while it resets the range, so a
    // focus move caused by setRange does not overwrite the remembered position.
    if (group) group->index = static_cast<uint8_t>(item);
    message(owner, evBroadcast, cmNewColorIndex, colorInfo(it->index));
}

std::string TColorItemList::getText(int item, int) {
    TColorItem* it = itemAt(item);
    return it ? it->name : std::string();
}

TColorItem* TColorItemList::itemAt(int item) const {
    return chainAt(items, item);
}

void TColorItemList::handleEvent(TEvent& event) {
    TListViewer::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmNewColorItem &&
        event.message.infoPtr) {
        auto* g = static_cast<TColorGroup*>(event.message.infoPtr);
        // Not yet the new group: setRange may move the focus on its own, and that must not
        // overwrite the item the group remembers.
        group = nullptr;
        items = g->items;
        setRange(chainLength(items));
        group = g;
        // The group's remembered position brings back the item last chosen there; a fresh group
        // starts at 0.
        focusItemNum(g->index);
        drawView();
    }
}
