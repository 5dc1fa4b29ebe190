/*
 * Marks only the item equal to value; moving to or pressing an item sets value, and setData points
 * sel at value, or at 0 when value is past the items.
 */
#include "ui/RadioButtons.h"

void TRadioButtons::draw() {
    drawBox(" ( ) ", '\x07');
}

bool TRadioButtons::mark(int item) {
    return item == value;
}

void TRadioButtons::movedTo(int item) {
    value = static_cast<uint16_t>(item);
}

void TRadioButtons::press(int item) {
    value = static_cast<uint16_t>(item);
}

void TRadioButtons::setData(void* rec) {
    TCluster::setData(rec);
    sel = value < strings.size() ? value : 0;
    drawView();
}
