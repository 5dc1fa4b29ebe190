// The application palettes of the classic look: colour, black and white, monochrome (135 entries).
#pragma once

#include <string>

constexpr int apColor = 0;
constexpr int apBlackWhite = 1;
constexpr int apMonochrome = 2;

// The 135 attributes of the palette of the given kind.
const std::string& standardAppPalette(int kind);
