// A driver without a terminal, for tests: events come from a script, the screen stays in memory.
#pragma once

#include "ui/platform/Driver.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class THeadlessDriver : public TDriver {
  public:
    explicit THeadlessDriver(int width = 80, int height = 25) : size_{width, height} {}

    // Installs a new headless driver as the program's device and returns it.
    static THeadlessDriver& install(int width = 80, int height = 25);

    // The script.
    void postKey(uint16_t keyCode, uint16_t controlKeyState = 0);
    void postText(const std::string& text);                 // one key per ASCII character
    void postClick(TPoint where, bool doubleClick = false); // left button down and up
    void postMouse(uint16_t what, TPoint where, uint8_t buttons = mbLeftButton);
    void postWheel(TPoint where, int8_t direction);
    void postEvent(const TEvent& ev) { events_.push_back(ev); }
    void resizeTo(int width, int height);
    bool empty() const { return events_.empty(); }

    // Called when the script is empty, so that a test can look at the screen in the middle of a
    // modal run and post more events. A modal run that stays without events aborts the test.
    std::function<void(THeadlessDriver&)> onEmpty;

    // One step of a staged run: looks at the screen and posts the next events.
    using Stage = std::function<void(THeadlessDriver&)>;
    // Sets onEmpty to run the stages one at a time, each when the script is empty; the last one
    // clears onEmpty, so that a run still waiting for events after it aborts.
    void stages(std::vector<Stage> list);

    // The screen as last flushed.
    std::string rowText(int y) const; // UTF-8 text of a row
    std::string text(int x, int y, int width) const;
    uint8_t attr(int x, int y) const;
    char32_t charAt(int x, int y) const;
    TPoint cursor() const { return cursor_; }
    bool cursorVisible() const { return cursorVisible_; }
    int flushCount() const { return flushes_; }
    int suspendCount() const { return suspends_; }
    int resumeCount() const { return resumes_; }

    TPoint size() const override { return size_; }
    bool hasColor() const override { return color; }
    bool poll(TEvent& ev, int timeoutMs) override;
    bool takeResize(TPoint& newSize) override;
    void flush(const std::vector<TScreenCell>& cells, int width, int height) override;
    void setCursor(TPoint where, bool visible, bool insertMode) override;
    void suspend() override { ++suspends_; }
    void resume() override { ++resumes_; }
    bool isInteractive() const override { return false; }

    bool color = true;

  private:
    TPoint size_;
    std::deque<TEvent> events_;
    std::vector<TScreenCell> shown_;
    int shownWidth_ = 0;
    TPoint cursor_{0, 0};
    bool cursorVisible_ = false;
    bool resized_ = false;
    int dryPolls_ = 0;
    int flushes_ = 0;
    int suspends_ = 0;
    int resumes_ = 0;
};
