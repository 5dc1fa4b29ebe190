// The portable part of event intake: turns the driver's raw mouse reports into double clicks and
// auto-repeat events on a clock that tests can replace.
#pragma once

#include "ui/platform/Driver.h"

#include <cstdint>
#include <functional>

class TEventQueue {
  public:
    // Milliseconds from any fixed point; replaced by tests.
    static std::function<uint64_t()> clock;
    static int doubleDelay; // ms between two clicks of a double click
    static int repeatDelay; // ms before the first auto-repeat of a held button
    static int autoDelay;   // ms between further auto-repeats

    // Reads one key or mouse event, waiting at most timeoutMs; evNothing when none came.
    static void getEvent(TDriver& driver, TEvent& event, int timeoutMs);
    static void reset();

  private:
    static uint8_t downButtons_;
    static TPoint downWhere_;
    static uint64_t downTime_;
    static bool lastWasDouble_;
    static uint8_t heldButtons_;
    static TPoint lastWhere_;
    static uint64_t lastAutoTime_;
    static bool firstAuto_;
};
