// TProgram and TApplication: the root of the screen (menu bar, desktop, status line), the event
// loop with its queue, the application palettes and the checks of new views.
#pragma once

#include "ui/AppPalettes.h"
#include "ui/Group.h"

#include <deque>

class TStatusLine;
class TMenuBar;
class TDeskTop;
class TWindow;

class TProgInit {
  public:
    // Null factories mean the program's standard ones.
    TProgInit(TStatusLine* (*cStatusLine)(TRect) = nullptr, TMenuBar* (*cMenuBar)(TRect) = nullptr,
              TDeskTop* (*cDeskTop)(TRect) = nullptr)
        : createStatusLine(cStatusLine), createMenuBar(cMenuBar), createDeskTop(cDeskTop) {}

  protected:
    TStatusLine* (*createStatusLine)(TRect);
    TMenuBar* (*createMenuBar)(TRect);
    TDeskTop* (*createDeskTop)(TRect);
};

class TProgram : public TGroup, public virtual TProgInit {
  public:
    TProgram();
    ~TProgram() override;

    bool canMoveFocus();
    void getEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual void idle();
    virtual void initScreen();
    virtual void outOfMemory();
    void putEvent(TEvent& event) override;
    virtual void run();
    TWindow* insertWindow(TWindow* pWin);
    // The view when it may be used; otherwise null, after destroying it (and, when memory is
    // low, calling outOfMemory).
    TView* validView(TView* p);
    // Follows a new screen size: the screen, the program's bounds and its views.
    void screenResized(TPoint newSize);
    // Draws the whole screen again and shows it.
    void redrawScreen();

    // The standard factories: a desktop between the top and bottom lines; no status line and
    // no menu bar (programs give their own).
    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    static TProgram* application;
    static TStatusLine* statusLine;
    static TMenuBar* menuBar;
    static TDeskTop* deskTop;
    static int appPalette;
    // Time the event loop waits for input before it calls idle, in milliseconds.
    static int idleWaitMs;

  protected:
    std::deque<TEvent> pending_;

  private:
    void placeCursor();
};

class TApplication : public TProgram {
  public:
    TApplication();
    ~TApplication() override;
    // Hands the terminal to a child program, and takes it back with the screen redrawn.
    virtual void suspend();
    virtual void resume();
};
