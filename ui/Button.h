// TButton: a push button with a shadow; pressing it sends its command (or broadcasts it), and
// the default button (or the focused one) is pressed by Enter through the cmDefault broadcast.
#pragma once

#include "ui/View.h"

#include <string>

// Button flags.
constexpr uint8_t bfNormal = 0x00;
constexpr uint8_t bfDefault = 0x01;
constexpr uint8_t bfLeftJust = 0x02;
constexpr uint8_t bfBroadcast = 0x04;
constexpr uint8_t bfGrabFocus = 0x08;

// Broadcasts of a button that takes or gives back the default role while it has the focus.
constexpr uint16_t cmGrabDefault = 62;
constexpr uint16_t cmReleaseDefault = 63;

class TButton : public TView {
  public:
    TButton(const TRect& bounds, std::string_view aTitle, uint16_t aCommand, uint8_t aFlags);

    void draw() override;
    // Draws the button up, or pressed down (shifted right, without its shadow).
    void drawState(bool down);
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void makeDefault(bool enable);
    virtual void press();
    void setState(uint16_t aState, bool enable) override;

    std::string title;
    uint16_t command;
    uint8_t flags;
    bool amDefault;

  private:
    void drawTitle(TDrawBuffer& b, int s, int i, uint16_t cButton);
};
