// TScroller: a view onto a larger virtual area; its scroll bars set which part (delta) shows.
#pragma once

#include "ui/View.h"

class TScrollBar;

class TScroller : public TView {
  public:
    TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // Takes delta from the scroll bars and redraws when it changed.
    virtual void scrollDraw();
    void scrollTo(int x, int y);
    // The size of the virtual area.
    void setLimit(int x, int y);
    void setState(uint16_t aState, bool enable) override;
    void checkDraw();

    TPoint delta{0, 0};
    TPoint limit{0, 0};
    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;

  protected:
    int drawLock = 0;
    bool drawFlag = false;

  private:
    void showSBar(TScrollBar* sBar);
    void setDelta(TPoint d);
};
