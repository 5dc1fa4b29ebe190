// The in-memory screen of cells that views draw into, and the driver that shows it.
#pragma once

#include "ui/platform/Driver.h"

#include <memory>
#include <vector>

class TScreen {
  public:
    static int screenWidth;
    static int screenHeight;

    // Makes 'driver' the device of the program; the screen takes its size.
    static void install(std::unique_ptr<TDriver> driver);
    // The installed driver; installs the terminal driver when none is installed yet.
    static TDriver& driver();
    static bool hasDriver() { return driver_ != nullptr; }
    static void uninstall();

    static TScreenCell* cell(int x, int y) {
        if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return nullptr;
        return &buffer_[static_cast<size_t>(y) * screenWidth + x];
    }
    static const std::vector<TScreenCell>& buffer() { return buffer_; }
    static void resize(int width, int height);
    static void clear();

    // Sends the screen and the cursor to the driver.
    static void flush();
    static void setCursor(TPoint where, bool visible, bool insertMode);

    static void suspend();
    static void resume();

  private:
    static std::unique_ptr<TDriver> driver_;
    static std::vector<TScreenCell> buffer_;
    static TPoint cursor_;
    static bool cursorVisible_;
    static bool cursorInsert_;
};
