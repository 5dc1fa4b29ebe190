// TAreaDialog: the session's area chooser ("Newsgroups"), one line per area with its message
// count; opens, marks read or unread, or passes over the focused area. TAreaListViewer is its list.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListViewer.h"

#include <cstdint>

class TAreaCollection;

// The list of areas; a double click chooses (cmItemChosen to the dialog).
class TAreaListViewer : public TListViewer {
  public:
    TAreaListViewer(const TRect& bounds, TScrollBar* aVScrollBar, TAreaCollection& anAreas);

    std::string getText(int item, int maxLen) override;
    void selectItem(int item) override;

    TAreaCollection& areas;
};

// Ends with cmOK (open the focused area), cmCancel (leave the session) or cmYes (the area was
// offered for marking read: pass over it). Covers the desktop and follows it when it changes size.
class TAreaDialog : public TDialog {
  public:
    // 'aMsgIndex' is the reading position's message index, reset by Mark Unread.
    TAreaDialog(TAreaCollection& anAreas, int16_t* aMsgIndex);

    void handleEvent(TEvent& event) override;

    TAreaListViewer* list;
    TAreaCollection& areas;
    int16_t* msgIndex;
};
