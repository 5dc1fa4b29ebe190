// The broadcasts by which the parts of the colour dialog keep each other up to date.
#pragma once

#include <cstdint>

// infoByte (carried in infoPtr): the new foreground or background colour, 0..15.
constexpr uint16_t cmColorForegroundChanged = 71;
constexpr uint16_t cmColorBackgroundChanged = 72;
// infoByte: the attribute the selectors now show.
constexpr uint16_t cmColorSet = 73;
// infoPtr: the TColorGroup that the group list focused.
constexpr uint16_t cmNewColorItem = 74;
// infoByte: the palette entry (1-based) of the item that the item list focused.
constexpr uint16_t cmNewColorIndex = 75;

// A byte sent in a broadcast's info pointer, and read back.
inline void* colorInfo(uint8_t value) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}
inline uint8_t colorInfoByte(const void* info) {
    return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(info) & 0xFF);
}
