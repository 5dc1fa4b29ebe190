// TListViewer: a scrolling list of items drawn from getText, with a focused item that the
// keyboard, the mouse and a vertical scroll bar move; selecting an item tells the owner.
#pragma once

#include "ui/View.h"

#include <string>

class TScrollBar;

class TListViewer : public TView {
  public:
    TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar,
                TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    void draw() override;
    // Focuses 'item' and scrolls the least distance that shows it.
    virtual void focusItem(int item);
    // Like focusItem, with 'item' clamped to the range.
    void focusItemNum(int item);
    TPalette& getPalette() const override;
    // The text of 'item', at most maxLen bytes wide.
    virtual std::string getText(int item, int maxLen);
    virtual bool isSelected(int item);
    void handleEvent(TEvent& event) override;
    // Tells the owner that 'item' was chosen (cmListItemSelected).
    virtual void selectItem(int item);
    void setRange(int aRange);
    void setState(uint16_t aState, bool enable) override;

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    int numCols;
    // Enter chooses the focused item; a list inside a dialog with a default button may leave
    // Enter to the dialog instead.
    bool enterSelects = true;
    int topItem = 0;
    int focused = 0;
    int range = 0;

  private:
    int itemAt(TPoint mouse) const;
    int pageSize() const;
    void showSBar(TScrollBar* sBar);
};
