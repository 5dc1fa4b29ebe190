/*
 * Stands in for a terminal in tests. Posted events wait in a queue, and poll hands them out one at
 * a time. When the queue runs dry, the onEmpty hook, which stages sets up, may post more. Polling
 * empty for too long aborts the program. flush keeps a copy of the last screen for the text,
 * charAt and attr readers, and resizeTo raises a flag that takeResize reports once.
 */
#include "ui/platform/HeadlessDriver.h"

#include "ui/Keys.h"
#include "ui/platform/Screen.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

// The driver is moved into TScreen; ref still names the same object after the move.
THeadlessDriver& THeadlessDriver::install(int width, int height) {
    auto d = std::make_unique<THeadlessDriver>(width, height);
    THeadlessDriver& ref = *d;
    TScreen::install(std::move(d));
    return ref;
}

void THeadlessDriver::stages(std::vector<Stage> list) {
    // A shared_ptr keeps the closure copyable, as std::function requires, and next counts mutably
    // inside it.
    auto all = std::make_shared<std::vector<Stage>>(std::move(list));
    size_t next = 0;
    onEmpty = [all, next](THeadlessDriver& drv) mutable {
        // The stage is copied and last is computed before the stage runs, because a last stage
        // clears onEmpty and so destroys this closure. With three stages, the third call makes
        // next 3 and last true.
        Stage stage = (*all)[next++];
        bool last = next == all->size();
        stage(drv);
        if (last) drv.onEmpty = nullptr; // destroys this closure: nothing may follow
    };
}

void THeadlessDriver::postKey(uint16_t keyCode, uint16_t controlKeyState) {
    events_.push_back(TEvent::key(keyCode, controlKeyState));
}

void THeadlessDriver::postText(const std::string& text) {
    for (unsigned char c : text)
        postKey(keyCodeOfChar(c));
}

void THeadlessDriver::postClick(TPoint where, bool doubleClick) {
    // A click is a down then an up at the same spot; the up reports no buttons.
    events_.push_back(TEvent::mouseEvent(evMouseDown, where, mbLeftButton, doubleClick));
    events_.push_back(TEvent::mouseEvent(evMouseUp, where, 0, false));
}

void THeadlessDriver::postMouse(uint16_t what, TPoint where, uint8_t buttons) {
    events_.push_back(TEvent::mouseEvent(what, where, buttons, false));
}

void THeadlessDriver::postWheel(TPoint where, int8_t direction) {
    TEvent ev = TEvent::mouseEvent(evMouseWheel, where, 0, false);
    ev.mouse.wheel = direction;
    events_.push_back(ev);
}

void THeadlessDriver::resizeTo(int width, int height) {
    size_ = {width, height};
    resized_ = true;
}

bool THeadlessDriver::poll(TEvent& ev, int) {
    // The hook runs only on an empty queue, and it may refill the queue before the check below.
    if (events_.empty() && onEmpty) onEmpty(*this);
    if (events_.empty()) {
        // Counts empty polls in a row; a pending resize stops the count. The count resets to 0
        // whenever an event is returned.
        if (!resized_ && ++dryPolls_ > 100000) {
            std::fprintf(stderr, "headless driver: a modal run waits for events the test never "
                                 "posted\n");
            std::abort();
        }
        return false;
    }
    dryPolls_ = 0;
    ev = events_.front();
    events_.pop_front();
    return true;
}

bool THeadlessDriver::takeResize(TPoint& newSize) {
    if (!resized_) return false;
    resized_ = false;
    newSize = size_;
    return true;
}

// The height is not stored; the readers index by width alone.
void THeadlessDriver::flush(const std::vector<TScreenCell>& cells, int width, int) {
    shown_ = cells;
    shownWidth_ = width;
    ++flushes_;
}

void THeadlessDriver::setCursor(TPoint where, bool visible, bool) {
    cursor_ = where;
    cursorVisible_ = visible;
}

std::string THeadlessDriver::text(int x, int y, int width) const {
    std::string s;
    for (int i = x; i < x + width; ++i)
        s += toUtf8(charAt(i, y));
    return s;
}

std::string THeadlessDriver::rowText(int y) const {
    return text(0, y, shownWidth_);
}

char32_t THeadlessDriver::charAt(int x, int y) const {
    // Negative or too-wide coordinates, and rows past the stored cells, give 0. With a width of
    // 80, the cell (5,2) is index 165.
    if (x < 0 || y < 0 || x >= shownWidth_) return 0;
    size_t i = static_cast<size_t>(y) * shownWidth_ + x;
    return i < shown_.size() ? shown_[i].ch : 0;
}

uint8_t THeadlessDriver::attr(int x, int y) const {
    if (x < 0 || y < 0 || x >= shownWidth_) return 0;
    size_t i = static_cast<size_t>(y) * shownWidth_ + x;
    return i < shown_.size() ? shown_[i].attr : 0;
}
