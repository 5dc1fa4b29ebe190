// The device under the UI: it shows the screen of cells and delivers raw keys and mouse events.
// The terminal driver talks to a real terminal; the headless driver serves tests.
#pragma once

#include "ui/Event.h"
#include "ui/Geometry.h"
#include "ui/platform/ScreenCell.h"

#include <vector>

class TDriver {
  public:
    virtual ~TDriver() = default;

    virtual TPoint size() const = 0;
    virtual bool hasColor() const = 0;
    // Waits at most timeoutMs for input. Fills 'ev' with a key or a raw mouse event (no double
    // clicks: the event queue makes those) and returns true, or returns false on a timeout.
    virtual bool poll(TEvent& ev, int timeoutMs) = 0;
    // True once after the device changed its size; 'newSize' is the new size.
    virtual bool takeResize(TPoint& newSize) = 0;
    // Shows the screen; 'cells' holds width * height cells, row by row.
    virtual void flush(const std::vector<TScreenCell>& cells, int width, int height) = 0;
    // Places the cursor (screen coordinates); hidden when 'visible' is false.
    virtual void setCursor(TPoint where, bool visible, bool insertMode) = 0;
    // Hands the terminal back in its normal mode (for a child program), and takes it again.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // True for a device used by a person in real time (mouse auto-repeat, idle waits).
    virtual bool isInteractive() const = 0;
};
