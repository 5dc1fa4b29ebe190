// TColorDialog: lets the user change the colours of a palette, entry by entry, chosen by named
// groups and items; works on its own copy of the palette and hands it back through getData.
#pragma once

#include "ui/ColorGroup.h"
#include "ui/Dialog.h"

#include <memory>

class TColorDisplay;
class TColorGroupList;
class TColorItemList;
class TColorSelector;
class TLabel;
class TMonoSelector;

class TColorDialog : public TDialog {
  public:
    // Copies 'aPalette' (null: an empty palette) and takes ownership of the groups. On the
    // monochrome application palette it offers the monochrome attributes instead of colours.
    TColorDialog(TPalette* aPalette, TColorGroup* aGroups);
    ~TColorDialog() override;

    // The data record is the raw bytes of the palette, entry 1 first: dataSize() bytes, the
    // size of the palette given to the constructor. getData writes the edited copy there;
    // setData replaces the copy with the record's bytes.
    uint16_t dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void handleEvent(TEvent& event) override;

    TColorDisplay* display;
    TColorGroupList* groups;
    TColorItemList* itemList;
    TLabel* forLabel;
    TColorSelector* forSel;
    TLabel* bakLabel;
    TColorSelector* bakSel;
    TLabel* monoLabel;
    TMonoSelector* monoSel;
    int groupIndex = 0; // the group focused last
    std::unique_ptr<TPalette> pal;

  private:
    // The palette entry 'index' (1-based) of the copy, or null outside it.
    uint8_t* entry(int index);
    // Points the display at the entry of the focused item.
    void showCurrentItem();
};
