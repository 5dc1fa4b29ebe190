// TColorGroupList and TColorItemList: the colour dialog's two lists; focusing a group shows its
// items, focusing an item tells the dialog which palette entry to edit.
#pragma once

#include "ui/ColorGroup.h"
#include "ui/ListViewer.h"

class TColorGroupList : public TListViewer {
  public:
    // Owns the chain of groups and their items.
    TColorGroupList(const TRect& bounds, TScrollBar* aScrollBar, TColorGroup* aGroups);
    ~TColorGroupList() override;

    // Broadcasts cmNewColorItem with the focused group.
    void focusItem(int item) override;
    std::string getText(int item, int maxLen) override;

    TColorGroup* groupAt(int item) const;
    int getNumGroups() const;
    // The item last focused in group 'groupNum'.
    uint8_t getGroupIndex(int groupNum) const;
    void setGroupIndex(int groupNum, uint8_t itemNum);

    TColorGroup* groups;
};

class TColorItemList : public TListViewer {
  public:
    TColorItemList(const TRect& bounds, TScrollBar* aScrollBar, TColorItem* aItems);

    // Remembers the item in its group and broadcasts cmNewColorIndex with its palette entry.
    void focusItem(int item) override;
    std::string getText(int item, int maxLen) override;
    // cmNewColorItem: shows the items of that group, focused on the one last chosen there.
    void handleEvent(TEvent& event) override;

    TColorItem* itemAt(int item) const;

    TColorItem* items;
    TColorGroup* group = nullptr; // the group whose items show
};
