// The program's application palettes: the 135 entries of the classic look and 8 more that
// colour the message window (message text, quoted text, signature, highlighted text, header
// text, header titles, header from text, header subject text).
#pragma once

#include "ui/Palette.h"

constexpr int appPaletteSize = 143;

// The palette of the given kind (apColor, apBlackWhite, apMonochrome); built on first use and
// changed in place by the setup file and the colour dialog.
TPalette& readerPalette(int kind);
