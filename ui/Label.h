// TLabel: the caption of a control; lit while its control has the focus, and a click on it or
// its shortcut letter focuses the control.
#pragma once

#include "ui/StaticText.h"

class TLabel : public TStaticText {
  public:
    TLabel(const TRect& bounds, std::string_view aText, TView* aLink);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;

    TView* link;
    bool light = false;

  private:
    void focusLink();
};
