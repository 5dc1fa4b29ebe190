// TColorDisplay: a sample text drawn in the attribute the colour dialog edits; the selectors'
// broadcasts change that attribute in place.
#pragma once

#include "ui/View.h"

#include <string>

class TColorDisplay : public TView {
  public:
    TColorDisplay(const TRect& bounds, std::string_view aText);

    // The sample text repeated over every row, in the attribute (errorAttr for an attribute
    // of 0, which would show nothing).
    void draw() override;
    void handleEvent(TEvent& event) override;
    // Shows and edits the attribute at 'aColor' (null: none); tells the selectors (cmColorSet).
    virtual void setColor(uint8_t* aColor);

    uint8_t* color = nullptr;
    std::string text;
};
