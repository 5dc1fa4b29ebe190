// TDialog: a modal-friendly grey window whose Esc cancels, whose Enter presses the default
// button, and whose OK/Cancel/Yes/No commands end its modal run.
#pragma once

#include "ui/Window.h"

// Dialog palettes (kept in TWindow::palette).
constexpr short dpBlueDialog = 0;
constexpr short dpCyanDialog = 1;
constexpr short dpGrayDialog = 2;

class TDialog : public TWindow {
  public:
    TDialog(const TRect& bounds, const std::string& aTitle);

    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    bool valid(uint16_t command) override;
};
