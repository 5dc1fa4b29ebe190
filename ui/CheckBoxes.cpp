/*
 * Item i is bit i of value: mark reads the bit and press flips it, and items past 15 are ignored.
 */
#include "ui/CheckBoxes.h"

void TCheckBoxes::draw() {
    drawBox(" [ ] ", 'X');
}

bool TCheckBoxes::mark(int item) {
    return item >= 0 && item < 16 && (value & (1u << item)) != 0;
}

void TCheckBoxes::press(int item) {
    if (item >= 0 && item < 16) value ^= static_cast<uint16_t>(1u << item);
}
