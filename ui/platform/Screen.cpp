/*
 * Keeps one process-wide screen in static members: a row-major buffer of cells and the cursor
 * state, which views fill and flush() passes to the driver. The driver is made lazily by driver()
 * on first use. Installing a driver takes its size through resize(), which refills the buffer with
 * blank cells.
 */
#include "ui/platform/Screen.h"

#include "ui/platform/TerminalDriver.h"

int TScreen::screenWidth = 80;
int TScreen::screenHeight = 25;
std::unique_ptr<TDriver> TScreen::driver_;
std::vector<TScreenCell> TScreen::buffer_(80 * 25);
TPoint TScreen::cursor_{0, 0};
bool TScreen::cursorVisible_ = false;
bool TScreen::cursorInsert_ = false;

void TScreen::install(std::unique_ptr<TDriver> driver) {
    driver_ = std::move(driver);
    TPoint s = driver_->size();
    resize(s.x, s.y);
}

TDriver& TScreen::driver() {
    if (!driver_) install(std::make_unique<TTerminalDriver>());
    return *driver_;
}

void TScreen::uninstall() {
    driver_.reset();
}

void TScreen::resize(int width, int height) {
    // Sizes below 1 are raised to 1, so a 0x0 report still gives a 1x1 buffer and cell() keeps a
    // valid index.
    screenWidth = std::max(width, 1);
    screenHeight = std::max(height, 1);
    buffer_.assign(static_cast<size_t>(screenWidth) * screenHeight, TScreenCell{});
}

void TScreen::clear() {
    std::fill(buffer_.begin(), buffer_.end(), TScreenCell{});
}

void TScreen::flush() {
    TDriver& d = driver();
    d.flush(buffer_, screenWidth, screenHeight);
    // The cursor goes after the frame, so it is placed on what the frame just drew.
    d.setCursor(cursor_, cursorVisible_, cursorInsert_);
}

void TScreen::setCursor(TPoint where, bool visible, bool insertMode) {
    cursor_ = where;
    cursorVisible_ = visible;
    cursorInsert_ = insertMode;
}

void TScreen::suspend() {
    driver().suspend();
}
void TScreen::resume() {
    driver().resume();
}
