#include "frame/Spinner.h"

#include "frame/Commands.h"
#include "frame/StatusWindows.h"

namespace {
constexpr char kPhases[] = "-\\|/";
// Ticks come once per indexed area; the indicator moves only when more time than this passed.
constexpr long kStepMs = 100;
} // namespace

TSpinner::TSpinner(const TRect& bounds) : TView(bounds), lastStep(currentTimeOfDay()) {
    eventMask |= evBroadcast;
}

TSpinner::~TSpinner() {
    if (spinnerTarget == this) spinnerTarget = nullptr;
}

TPalette& TSpinner::getPalette() const {
    static TPalette palette("\x06", 1);
    return palette;
}

void TSpinner::draw() {
    phase = static_cast<int16_t>(phase + 1);
    if (phase >= 4) phase = 0;
    writeChar(0, 0, kPhases[phase], 1, 1); // colour 1 of the palette
}

void TSpinner::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmSpinnerTick) {
        TimeOfDay now = currentTimeOfDay();
        if (elapsedMs(now, lastStep) > kStepMs) {
            lastStep = now;
            drawView();
        }
        clearEvent(event);
    }
}
