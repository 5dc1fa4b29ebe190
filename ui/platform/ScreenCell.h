// One character cell of the screen; the mapping of stored bytes to what a cell shows is in
// sys/TextDecode.h.
#pragma once

#include "sys/TextDecode.h"

#include <cstdint>

struct TScreenCell {
    char32_t ch = U' ';
    uint8_t attr = 0x07;
    friend bool operator==(const TScreenCell&, const TScreenCell&) = default;
};
