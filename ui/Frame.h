// TFrame: the border of a window: title, number, close and zoom icons; moves, resizes, closes
// and zooms its window with the mouse.
#pragma once

#include "ui/View.h"

class TFrame : public TView {
  public:
    explicit TFrame(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;

  private:
    void dragWindow(TEvent& event, uint8_t mode);
};
