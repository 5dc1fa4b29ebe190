// Where the reading session's full-screen dialogs and windows go: over the whole desktop, a list
// beside a scroll bar down the right inside edge.
#pragma once

#include "ui/Geometry.h"

#include <cstdint>

class TDialog;
class TScrollBar;
class TView;

// The bounds of the session's full-screen dialogs and windows: the desktop's extent.
TRect readingDialogBounds();

// Gives a full-screen dialog the desktop's extent again before it is run. A dialog waiting
// outside the desktop (the chooser behind a list, the list behind a message) misses the resizes
// of the screen that happen meanwhile.
void fitToDesktop(TView& view);

// Makes a full-screen list dialog follow the desktop's size (it cannot be moved) and inserts its
// vertical scroll bar along the right inside edge; the list goes in listBounds().
TScrollBar* insertListScrollBar(TDialog& dialog, uint16_t helpCtx);
// The room of the list: the dialog's inside left of the scroll bar.
TRect listBounds(const TDialog& dialog);
