// THistoryViewer: the list inside a history window; shows the texts of one history list, newest
// first, and ends the window's modal run when one is chosen (Enter, double click) or on Esc.
#pragma once

#include "ui/ListViewer.h"

#include <cstdint>

class THistoryViewer : public TListViewer {
  public:
    THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                   uint8_t aHistoryId);

    TPalette& getPalette() const override;
    std::string getText(int item, int maxLen) override;
    void handleEvent(TEvent& event) override;
    // Choosing an entry ends the modal run with cmOK.
    void selectItem(int item) override;
    // The width of the widest entry, in cells.
    int historyWidth();

    uint8_t historyId;
};
