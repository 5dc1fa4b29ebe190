// TWindow: a framed, movable group on the desktop with a title, a number, a zoom state and
// standard scroll bars on its frame.
#pragma once

#include "ui/Group.h"

#include <string>

class TFrame;
class TScrollBar;

// Window flags.
constexpr uint8_t wfMove = 0x01;
constexpr uint8_t wfGrow = 0x02;
constexpr uint8_t wfClose = 0x04;
constexpr uint8_t wfZoom = 0x08;

// Window palettes.
constexpr short wpBlueWindow = 0;
constexpr short wpCyanWindow = 1;
constexpr short wpGrayWindow = 2;

// A window without a number.
constexpr short wnNoNumber = 0;

// The smallest size a window may be dragged to.
extern TPoint minWinSize;

class TWindowInit {
  public:
    // A null factory means the window's standard frame (TWindow::initFrame); a factory that
    // returns null gives a window without a frame.
    explicit TWindowInit(TFrame* (*cFrame)(TRect) = nullptr) : createFrame(cFrame) {}

  protected:
    TFrame* (*createFrame)(TRect);
};

class TWindow : public TGroup, public virtual TWindowInit {
  public:
    TWindow(const TRect& bounds, const std::string& aTitle, short aNumber);
    ~TWindow() override;

    // Closes the window when it agrees (valid(cmClose)); a modal window ends with cmCancel.
    virtual void close();
    TPalette& getPalette() const override;
    // The title the frame shows, given the room it has.
    virtual std::string getTitle(int maxSize);
    void handleEvent(TEvent& event) override;
    static TFrame* initFrame(TRect r);
    void setState(uint16_t aState, bool enable) override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    // A scroll bar on the right (sbVertical) or bottom (sbHorizontal) edge of the frame.
    virtual TScrollBar* standardScrollBar(uint16_t aOptions);
    // Toggles between the largest size the owner allows and zoomRect.
    virtual void zoom();

    uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
    TRect zoomRect;
    short number;
    short palette = wpBlueWindow;
    TFrame* frame = nullptr;
    std::string title;
};
