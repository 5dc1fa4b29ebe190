// THeaderText: one row of the message window's header panel; '~' in its text switches between
// the two colours of its pair (low byte normal, high byte the '~' parts), both window entries.
#pragma once

#include "ui/StaticText.h"

#include <cstdint>

class THeaderText : public TStaticText {
  public:
    // A text of this many bytes or more is not written, the row staying blank, unless it fits
    // the row (a row wider than 132 columns shows a longer one).
    static constexpr size_t maxText = 132;

    THeaderText(const TRect& bounds, std::string_view aText, uint16_t aColorPair);

    void draw() override;
    TPalette& getPalette() const override;

    uint16_t colorPair;
};
