// THistory: the small button beside an input line that drops down the line's history list;
// it also records the line's text in the list when the line loses the focus or a dialog asks
// (cmRecordHistory).
#pragma once

#include "ui/View.h"

#include <cstdint>
#include <string>

class TInputLine;
class THistoryWindow;

class THistory : public TView {
  public:
    THistory(const TRect& bounds, TInputLine* aLink, uint8_t aHistoryId);

    void draw() override;
    TPalette& getPalette() const override;
    // Opens on a click, or on Down while the linked line has the focus.
    void handleEvent(TEvent& event) override;
    virtual THistoryWindow* initHistoryWindow(const TRect& bounds);
    virtual void recordHistory(const std::string& s);

    TInputLine* link;
    uint8_t historyId;

  private:
    void openList();
};
