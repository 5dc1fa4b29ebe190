// The "Search Messages" dialog and its data: the text, subject and author keys, each with the
// picklist button of its own list.
#pragma once

#include "ui/Dialog.h"

#include <cstdint>
#include <string>

class TPickList;

// The dialog's data: three fields of 256 bytes (255 characters and a NUL) in the order of the
// dialog's lines. Kept for the whole run, so that the last keys are offered again.
struct TSearchRecord {
    static constexpr size_t fieldSize = 256;
    std::string textKeys;
    std::string subjectKeys;
    std::string authorKeys;
};

class TSearchDialog : public TDialog {
  public:
    TSearchDialog(TPickList* textList, TPickList* subjectList, TPickList* authorList);

    // The record moved field by field through the dialog's data record.
    void setRecord(const TSearchRecord& record);
    TSearchRecord record();
};
