// TKillListDialog: the text about to go on a kill list, offered for editing, with the picklist
// button that opens the whole list (Add, Edit, Delete).
#pragma once

#include "ui/Dialog.h"

#include <cstdint>
#include <string>

class TInputLine;
class TPickList;

class TKillListDialog : public TDialog {
  public:
    // The longest entry the input line takes.
    static constexpr int maxText = 255;

    TKillListDialog(const std::string& aTitle, const std::string& label, TPickList* list,
                    uint16_t inputHelp, uint16_t pickHelp);

    // The input line's text: set before the run, read after it (the dialog's data record of
    // maxText + 1 bytes). A longer text is cut without splitting a character.
    void setText(const std::string& text);
    std::string text();

    TInputLine* input;
};
