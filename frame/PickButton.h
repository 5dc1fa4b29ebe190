// TPickButton: the small arrow button beside an input line that opens its picklist; the entry
// picked there replaces the input line's text.
#pragma once

#include "ui/View.h"

class TInputLine;
class TPickList;

class TPickButton : public TView {
  public:
    TPickButton(const TRect& bounds, TInputLine* aLink, TPickList* aList);

    void draw() override;
    TPalette& getPalette() const override;
    // Opens the list on a click, or on Down while the input line has the focus.
    void handleEvent(TEvent& event) override;

    TInputLine* link;
    TPickList* list;
};
