// One character cell of the screen; the mapping of stored bytes to what a cell shows is in
// sys/TextDecode.h. A character two columns wide takes two cells: the first holds it, the second
// is marked as its right half.
#pragma once

#include "sys/TextDecode.h"

#include <array>
#include <cstdint>

struct TScreenCell {
    enum Half : uint8_t { whole, leftHalf, rightHalf };

    char32_t ch = U' ';
    uint8_t attr = 0x07;
    Half half = whole;
    // The marks, joiners and modifiers that follow 'ch' in its cluster; 0 ends them.
    std::array<char32_t, TextCluster::maxChars - 1> marks{};

    // A blank in the cell's attribute: what shows of a wide character cut in half.
    void blank() {
        ch = U' ';
        half = whole;
        marks[0] = 0;
    }
    friend bool operator==(const TScreenCell&, const TScreenCell&) = default;
};
