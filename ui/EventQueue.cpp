/*
 * Keeps mouse state in static fields across calls to getEvent: the last press, for double-click
 * detection, the buttons held, for auto-repeat, and the last mouse position. A timeout while a
 * button is held on an interactive driver may yield an evMouseAuto at the last position, first
 * after repeatDelay and then every autoDelay. reset clears the press and held-button state.
 */
#include "ui/EventQueue.h"

#include <chrono>

std::function<uint64_t()> TEventQueue::clock = [] {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
};
int TEventQueue::doubleDelay = 400;
int TEventQueue::repeatDelay = 400;
int TEventQueue::autoDelay = 60;
uint8_t TEventQueue::downButtons_ = 0;
TPoint TEventQueue::downWhere_{-1, -1};
uint64_t TEventQueue::downTime_ = 0;
bool TEventQueue::lastWasDouble_ = false;
uint8_t TEventQueue::heldButtons_ = 0;
TPoint TEventQueue::lastWhere_{0, 0};
uint64_t TEventQueue::lastAutoTime_ = 0;
bool TEventQueue::firstAuto_ = true;

void TEventQueue::reset() {
    downButtons_ = 0;
    downWhere_ = {-1, -1};
    downTime_ = 0;
    lastWasDouble_ = false;
    heldButtons_ = 0;
}

void TEventQueue::getEvent(TDriver& driver, TEvent& event, int timeoutMs) {
    int wait = timeoutMs;
    bool autoRepeat = heldButtons_ && driver.isInteractive();
    // Shortens the wait so a repeat is not missed: with a 1000 ms timeout just after a press, it
    // waits at most 400 ms.
    if (autoRepeat) wait = std::min(wait, firstAuto_ ? repeatDelay : autoDelay);
    if (!driver.poll(event, wait)) {
        event.what = evNothing;
        if (autoRepeat) {
            uint64_t now = clock();
            if (now - lastAutoTime_ >=
                static_cast<uint64_t>(firstAuto_ ? repeatDelay : autoDelay)) {
                event = TEvent::mouseEvent(evMouseAuto, lastWhere_, heldButtons_);
                lastAutoTime_ = now;
                firstAuto_ = false;
            }
        }
        return;
    }
    if (!(event.what & evMouse)) return;
    uint64_t now = clock();
    lastWhere_ = event.mouse.where;
    switch (event.what) {
    case evMouseDown: {
        // A press is a double click when the driver says so, or when the same buttons go down at
        // the same spot within doubleDelay of the previous press. The lastWasDouble_ check turns a
        // third quick click back into a single one.
        bool dbl =
            event.mouse.doubleClick || (!lastWasDouble_ && event.mouse.buttons == downButtons_ &&
                                        event.mouse.where == downWhere_ &&
                                        now - downTime_ <= static_cast<uint64_t>(doubleDelay));
        event.mouse.doubleClick = dbl;
        lastWasDouble_ = dbl;
        downButtons_ = event.mouse.buttons;
        downWhere_ = event.mouse.where;
        downTime_ = now;
        heldButtons_ = event.mouse.buttons;
        lastAutoTime_ = now;
        firstAuto_ = true;
        break;
    }
    case evMouseUp:
        heldButtons_ = 0;
        event.mouse.doubleClick = false;
        break;
    case evMouseMove:
        // Moves carry the buttons held since the press, whatever the driver reported.
        event.mouse.buttons = heldButtons_;
        break;
    default:
        break;
    }
}
