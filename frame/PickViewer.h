// TPickViewer: the list inside a picklist window; Enter or a double click picks the focused
// entry, Esc cancels.
#pragma once

#include "ui/ListViewer.h"

class TPickList;

class TPickViewer : public TListViewer {
  public:
    // Focuses the second entry when there are several (the first is usually the text the
    // input line already holds), else the first.
    TPickViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                TPickList* aList);

    TPalette& getPalette() const override;
    // The entry's text cut to maxLen characters; empty when the list is empty.
    std::string getText(int item, int maxLen) override;
    void handleEvent(TEvent& event) override;
    // Lets the horizontal scroll bar reach the end of the longest entry.
    void updateHRange();

    TPickList* list;
};
