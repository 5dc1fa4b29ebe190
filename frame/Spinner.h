// TSpinner: the busy indicator of the indexing window; a one-character view that turns one step
// on each cmSpinnerTick broadcast, at most ten times a second.
#pragma once

#include "sys/TimeOfDay.h"
#include "ui/View.h"

#include <cstdint>

class TSpinner : public TView {
  public:
    explicit TSpinner(const TRect& bounds);
    // A spinner that is the spinner target clears it, so that no tick is sent to a dead view.
    ~TSpinner() override;

    // Every drawing turns the indicator one step; the first one shows the backslash.
    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;

    TimeOfDay lastStep; // when the indicator last moved
    int16_t phase = 0;  // 0 to 3: the position of the indicator
};
