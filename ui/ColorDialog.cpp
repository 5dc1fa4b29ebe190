/*
 * Builds the colour dialog around its own copy of the palette. It holds a group list and an item
 * list with scroll bars, foreground and background selectors, and a sample display. A monochrome
 * selector replaces both colour selectors under the monochrome application palette. The display
 * gets a pointer into the copy for the focused item's entry, or null. Dialog data is the raw
 * palette bytes, and the last focused group is remembered so setData can return to it.
 */
#include "ui/ColorDialog.h"

#include "ui/Button.h"
#include "ui/ColorCommands.h"
#include "ui/ColorDisplay.h"
#include "ui/ColorLists.h"
#include "ui/ColorSelector.h"
#include "ui/Label.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"

#include <cstring>

TColorDialog::TColorDialog(TPalette* aPalette, TColorGroup* aGroups)
    : TDialog(TRect(0, 0, 61, 18), "Colors"),
      pal(std::make_unique<TPalette>(aPalette ? *aPalette : TPalette())) {
    options |= ofCentered;

    auto* sb = new TScrollBar(TRect(18, 3, 19, 14));
    insert(sb);
    groups = new TColorGroupList(TRect(3, 3, 18, 14), sb, aGroups);
    insert(groups);
    insert(new TLabel(TRect(2, 2, 8, 3), "~G~roup", groups));

    sb = new TScrollBar(TRect(41, 3, 42, 14));
    insert(sb);
    itemList = new TColorItemList(TRect(21, 3, 41, 14), sb, aGroups ? aGroups->items : nullptr);
    insert(itemList);
    insert(new TLabel(TRect(20, 2, 25, 3), "~I~tem", itemList));

    forSel = new TColorSelector(TRect(45, 3, 57, 7), TColorSelector::csForeground);
    insert(forSel);
    forLabel = new TLabel(TRect(45, 2, 57, 3), "~F~oreground", forSel);
    insert(forLabel);

    bakSel = new TColorSelector(TRect(45, 9, 57, 11), TColorSelector::csBackground);
    insert(bakSel);
    bakLabel = new TLabel(TRect(45, 8, 57, 9), "~B~ackground", bakSel);
    insert(bakLabel);

    display = new TColorDisplay(TRect(44, 12, 58, 14), "Text ");
    insert(display);

    // The monochrome selector and its label start hidden. They are shown only for apMonochrome,
    // which hides the four colour controls instead.
    monoSel = new TMonoSelector(TRect(44, 3, 59, 7));
    monoSel->hide();
    insert(monoSel);
    monoLabel = new TLabel(TRect(43, 2, 49, 3), "C~o~lor", monoSel);
    monoLabel->hide();
    insert(monoLabel);

    if (TProgram::appPalette == apMonochrome) {
        forLabel->hide();
        forSel->hide();
        bakLabel->hide();
        bakSel->hide();
        monoLabel->show();
        monoSel->show();
    }

    insert(new TButton(TRect(36, 15, 46, 17), "O~K~", cmOK, bfDefault));
    insert(new TButton(TRect(48, 15, 58, 17), "Cancel", cmCancel, bfNormal));

    // Shows the first group's items and loads the first item into the selectors.
    groups->focusItem(0);
    groups->select();
}

TColorDialog::~TColorDialog() = default;

uint8_t* TColorDialog::entry(int index) {
    // Palette indices are 1-based: index 1 maps to byte 0, and 0 or anything past size() gives
    // null.
    if (index < 1 || index > pal->size()) return nullptr;
    return reinterpret_cast<uint8_t*>(pal->bytes().data()) + (index - 1);
}

void TColorDialog::showCurrentItem() {
    TColorItem* item = itemList->itemAt(itemList->focused);
    // When no item is focused or the item list is empty, the display is given null.
    display->setColor(item && itemList->range > 0 ? entry(item->index) : nullptr);
}

uint16_t TColorDialog::dataSize() {
    return static_cast<uint16_t>(pal->size());
}

void TColorDialog::getData(void* rec) {
    if (pal->size() > 0) std::memcpy(rec, pal->bytes().data(), pal->bytes().size());
}

void TColorDialog::setData(void* rec) {
    if (pal->size() > 0) std::memcpy(pal->bytes().data(), rec, pal->bytes().size());
    showCurrentItem();
    // Refocuses the group recorded from the last cmNewColorItem.
    groups->focusItemNum(groupIndex);
    groups->select();
}

void TColorDialog::handleEvent(TEvent& event) {
    // The group is recorded before the dialog dispatches the broadcast.
    if (event.what == evBroadcast && event.message.command == cmNewColorItem)
        groupIndex = groups->focused;
    TDialog::handleEvent(event);
    if (event.what != evBroadcast) return;
    if (event.message.command == cmNewColorIndex) {
        // The broadcast byte is the item's 1-based entry, resolved through entry(), so an
        // out-of-range value gives null.
        display->setColor(entry(colorInfoByte(event.message.infoPtr)));
    } else if (event.message.command == cmNewColorItem && itemList->range == 0) {
        // A group without items: nothing to edit.
        display->setColor(nullptr);
    }
}
