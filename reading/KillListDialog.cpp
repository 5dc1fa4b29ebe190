/*
 * Builds a centred dialog with one input line and a pick button for a picklist. Text moves in and
 * out of it through a fixed record of maxText bytes plus a terminator.
 */
#include "reading/KillListDialog.h"

#include "frame/Commands.h"
#include "frame/PickButton.h"
#include "sys/TextCut.h"
#include "ui/Button.h"
#include "ui/InputLine.h"
#include "ui/Label.h"

#include <cstring>

TKillListDialog::TKillListDialog(const std::string& aTitle, const std::string& label,
                                 TPickList* list, uint16_t inputHelp, uint16_t pickHelp)
    : TDialog(TRect(14, 6, 65, 17), aTitle) {
    options |= ofCentered;
    input = new TInputLine(TRect(4, 3, 44, 4), maxText);
    input->helpCtx = inputHelp;
    insert(input);
    auto* pick = new TPickButton(TRect(44, 3, 47, 4), input, list);
    pick->helpCtx = pickHelp;
    insert(pick);
    insert(new TLabel(TRect(3, 2, 12, 3), label, input));
    auto* cancel = new TButton(TRect(36, 6, 47, 8), "Cancel", cmCancel, bfNormal);
    cancel->helpCtx = hcCancelButton;
    insert(cancel);
    auto* ok = new TButton(TRect(36, 8, 47, 10), "O~K~", cmOK, bfDefault);
    ok->helpCtx = hcOKButton;
    insert(ok);
    // Enter takes the offered text as it stands.
    input->select();
}

void TKillListDialog::setText(const std::string& text) {
    // The zeroed record leaves a terminator after the cut text, which cutText keeps within maxText
    // bytes.
    char record[maxText + 1] = {};
    const std::string cut = cutText(text, maxText);
    std::memcpy(record, cut.data(), cut.size());
    setData(record);
}

std::string TKillListDialog::text() {
    char record[maxText + 1] = {};
    getData(record);
    // strnlen stops at maxText, so a record without a terminator still gives at most maxText
    // bytes.
    return std::string(record, strnlen(record, maxText));
}
