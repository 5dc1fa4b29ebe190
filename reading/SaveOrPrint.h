// Writing a message as text, to a file chosen in a file dialog or to the printer, and the
// status windows shown meanwhile.
#pragma once

#include "TimeOfDay.h"

class TDialog;

// The least time a status window stays up, so that the user sees it.
constexpr long statusShownMs = 600;

// Puts the status window on the desktop (it is drawn at once); null when the application
// refused it. 'since' is when it went up.
TDialog* showStatusWindow(TDialog* window, TimeOfDay& since);
// Waits until the window has been up statusShownMs, then closes it.
void closeStatusWindow(TDialog* window, const TimeOfDay& since);
