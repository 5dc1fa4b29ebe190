// THistoryWindow: the small framed window that drops down from a history button and lists the
// texts of one history list; its modal run ends with cmOK when an entry is chosen.
#pragma once

#include "ui/Window.h"

#include <cstdint>
#include <string>

class THistoryViewer;

class THistoryWindow : public TWindow {
  public:
    THistoryWindow(const TRect& bounds, uint8_t historyId);

    TPalette& getPalette() const override;
    // The entry that has the focus; empty when the list is empty.
    virtual std::string getSelection();
    void handleEvent(TEvent& event) override;

    THistoryViewer* viewer;
};
