// Writing a message as text, to a file chosen in a file dialog or to the printer, and the
// status windows shown meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "sys/TimeOfDay.h"

class TDialog;
class TMsgViewer;

// The least time a status window stays up, so that the user sees it.
constexpr long statusShownMs = 600;

// Puts the status window on the desktop (it is drawn at once); null when the application
// refused it. 'since' is when it went up.
TDialog* showStatusWindow(TDialog* window, TimeOfDay& since);
// Waits until the window has been up statusShownMs, then closes it.
void closeStatusWindow(TDialog* window, const TimeOfDay& since);

// Writes the viewer's marked block, or the whole message, to a chosen file or to the printer.
// True when it was written.
bool saveOrPrint(TMsgViewer& viewer, const std::string& msgPath, int64_t offset, int64_t length,
                 bool print);
