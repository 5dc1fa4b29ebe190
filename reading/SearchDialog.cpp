/*
 * Builds the Search Messages dialog and moves a TSearchRecord in and out of it. Three key lines
 * (text, subject, author), each with a pick button over its own list, are inserted in that order.
 * setRecord and record pack the record's three strings into one data buffer of three fixed-size,
 * NUL-filled fields in the same order.
 */
#include "reading/SearchDialog.h"

#include "frame/Commands.h"
#include "frame/PickButton.h"
#include "sys/TextCut.h"
#include "ui/Button.h"
#include "ui/InputLine.h"
#include "ui/Label.h"

#include <cstring>

namespace {
// One byte of each field is kept for the NUL, so a line holds at most fieldSize-1 characters.
constexpr int maxKeys = static_cast<int>(TSearchRecord::fieldSize) - 1;

TInputLine* addKeyLine(TDialog& d, int y, const char* label, int labelRight, TPickList* list,
                       uint16_t lineHelp, uint16_t pickHelp) {
    auto* line = new TInputLine(TRect(15, y, 57, y + 1), maxKeys);
    line->helpCtx = lineHelp;
    d.insert(line);
    auto* pick = new TPickButton(TRect(57, y, 60, y + 1), line, list);
    pick->helpCtx = pickHelp;
    d.insert(pick);
    d.insert(new TLabel(TRect(2, y, labelRight, y + 1), label, line));
    return line;
}

void putField(char* at, const std::string& text) {
    // The text is cut to fieldSize-1 bytes and the field zero-filled, so every field ends with a
    // NUL whatever the text's length.
    const std::string cut = cutText(text, TSearchRecord::fieldSize - 1);
    std::memset(at, 0, TSearchRecord::fieldSize);
    std::memcpy(at, cut.data(), cut.size());
}

std::string getField(const char* at) {
    // strnlen caps the read at fieldSize-1 bytes even when the field holds no NUL.
    return std::string(at, strnlen(at, TSearchRecord::fieldSize - 1));
}
} // namespace

TSearchDialog::TSearchDialog(TPickList* textList, TPickList* subjectList, TPickList* authorList)
    : TDialog(TRect(9, 6, 71, 17), "Search Messages") {
    options |= ofCentered;
    // Clearing wfMove keeps the dialog from being moved.
    flags &= ~wfMove;
    TInputLine* first =
        addKeyLine(*this, 2, "Text key(s):", 15, textList, hcSearchText, hcSearchTextPick);
    addKeyLine(*this, 4, "Subject:", 11, subjectList, hcSearchSubject, hcSearchSubjectPick);
    addKeyLine(*this, 6, "Author:", 10, authorList, hcSearchAuthor, hcSearchAuthorPick);
    auto* cancel = new TButton(TRect(30, 8, 40, 10), "Cancel", cmCancel, bfNormal);
    cancel->helpCtx = hcCancelButton;
    insert(cancel);
    auto* start = new TButton(TRect(42, 8, 58, 10), "~S~tart search", cmOK, bfDefault);
    start->helpCtx = hcSearchButton;
    insert(start);
    first->select();
}

void TSearchDialog::setRecord(const TSearchRecord& r) {
    // The field order matches the order the key lines were inserted: text, subject, author.
    char data[3 * TSearchRecord::fieldSize];
    putField(data, r.textKeys);
    putField(data + TSearchRecord::fieldSize, r.subjectKeys);
    putField(data + 2 * TSearchRecord::fieldSize, r.authorKeys);
    setData(data);
}

TSearchRecord TSearchDialog::record() {
    // The buffer is zeroed first, so a field that getData leaves short still reads as a bounded
    // string.
    char data[3 * TSearchRecord::fieldSize] = {};
    getData(data);
    return {getField(data), getField(data + TSearchRecord::fieldSize),
            getField(data + 2 * TSearchRecord::fieldSize)};
}
