/*
 * Builds the Sort Messages dialog from the global sortKey and runs it. The key moves through the
 * dialog as a 16-bit radio-button value. The value is written into sortKey on either ending and
 * put back as it was when the dialog was not left with OK.
 */
#include "reading/SortDialog.h"

#include "frame/Commands.h"
#include "store/MessageOrder.h"
#include "ui/Button.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/Label.h"
#include "ui/Program.h"
#include "ui/RadioButtons.h"

TDialog* makeSortDialog() {
    auto* d = new TDialog(TRect(21, 7, 59, 15), "Sort Messages");
    d->options |= ofCentered;
    auto* keys = new TRadioButtons(
        TRect(4, 3, 17, 6),
        new TSItem("~D~ate", new TSItem("~F~rom", new TSItem("~S~ubject", nullptr))));
    keys->helpCtx = hcSortDate;
    d->insert(keys);
    d->insert(new TLabel(TRect(3, 2, 20, 3), "Sort message by:", keys));
    auto* cancel = new TButton(TRect(24, 3, 35, 5), "~C~ancel", cmCancel, bfNormal);
    cancel->helpCtx = hcCancelButton;
    d->insert(cancel);
    auto* ok = new TButton(TRect(24, 5, 35, 7), "~O~K", cmOK, bfDefault);
    ok->helpCtx = hcOKButton;
    d->insert(ok);
    // Focus starts on the radio buttons.
    keys->select();
    const auto key = static_cast<uint16_t>(sortKey);
    // The dialog's data record is the radio buttons' 16-bit index, low byte first. For example,
    // sortKey 2 gives {2, 0} and selects the third button, Subject.
    uint8_t record[2] = {static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8)};
    d->setData(record);
    return d;
}

bool chooseSortOrder() {
    if (!TProgram::application || !TProgram::deskTop) return false;
    const int16_t before = sortKey;
    auto* d = static_cast<TDialog*>(TProgram::application->validView(makeSortDialog()));
    if (!d) return false;
    const uint16_t end = TProgram::deskTop->execView(d);
    uint8_t record[2] = {};
    // The data is read back before the ending is checked, so sortKey briefly holds the choice even
    // on Cancel; the restore at the end undoes it.
    d->getData(record);
    sortKey = static_cast<int16_t>(record[0] | (record[1] << 8));
    destroy(d);
    if (end == cmOK) return true;
    sortKey = before;
    return false;
}
