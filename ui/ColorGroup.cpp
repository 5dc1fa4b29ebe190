/*
 * Builds the dialog's group and item chains by appending at the tail of singly linked lists, and
 * frees them. Each operator+ walks to the last node and returns the head it was given, so a long
 * '+' expression keeps adding to the same chain.
 */
#include "ui/ColorGroup.h"

TColorItem& operator+(TColorItem& i1, TColorItem& i2) {
    TColorItem* p = &i1;
    while (p->next)
        p = p->next;
    p->next = &i2;
    return i1;
}

TColorGroup& operator+(TColorGroup& g, TColorItem& i) {
    TColorGroup* grp = &g;
    while (grp->next)
        grp = grp->next;
    // Items always join the last group, so an item written after a group in the chain belongs to
    // that group.
    if (grp->items)
        *grp->items + i;
    else
        grp->items = &i;
    return g;
}

TColorGroup& operator+(TColorGroup& g1, TColorGroup& g2) {
    TColorGroup* grp = &g1;
    while (grp->next)
        grp = grp->next;
    grp->next = &g2;
    return g1;
}

// Each node is released with delete, so every group and item must have been made with new.
void freeColorGroups(TColorGroup* groups) {
    while (groups) {
        TColorItem* item = groups->items;
        while (item) {
            TColorItem* nextItem = item->next;
            delete item;
            item = nextItem;
        }
        TColorGroup* nextGroup = groups->next;
        delete groups;
        groups = nextGroup;
    }
}
