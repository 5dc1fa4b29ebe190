// The driver of a real terminal: raw mode through termios, capabilities from terminfo (ncursesw),
// UTF-8 output of only the cells that changed, keys and xterm mouse reports decoded by
// TInputParser, resize on SIGWINCH through a self-pipe, and the terminal restored on exit, on a
// crash signal and on Ctrl-Z.
#pragma once

#include "ui/platform/Driver.h"

#include <memory>

class TTerminalDriver : public TDriver {
  public:
    TTerminalDriver();
    ~TTerminalDriver() override;

    TPoint size() const override;
    bool hasColor() const override;
    bool poll(TEvent& ev, int timeoutMs) override;
    bool takeResize(TPoint& newSize) override;
    void flush(const std::vector<TScreenCell>& cells, int width, int height) override;
    void setCursor(TPoint where, bool visible, bool insertMode) override;
    void suspend() override;
    void resume() override;
    bool isInteractive() const override { return true; }

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Gives the terminal back in the state a driver found it, when one has it in its own mode; for a
// program that ends without the driver's destructor running (its last catch in main).
void restoreTerminal();
