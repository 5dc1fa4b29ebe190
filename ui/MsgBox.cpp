/*
 * Builds small modal dialogs at run time. messageBoxRect turns the option bits into a title and a
 * centred row of buttons, and the input boxes pair an input line and its label with OK and Cancel.
 * Every dialog runs through the application's execView and is deleted before its command is
 * returned. Without an application nothing is shown and cmCancel comes back.
 */
#include "ui/MsgBox.h"

#include "sys/TextCut.h"
#include "ui/Button.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/FormatText.h"
#include "ui/InputLine.h"
#include "ui/Label.h"
#include "ui/Program.h"
#include "ui/StaticText.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace {
const char* const kTitles[4] = {"Warning", "Error", "Information", "Confirm"};
// The three tables share one order, matching the button bits: entry i belongs to bit 0x0100 << i,
// so mfYesButton is entry 0 and mfCancelButton entry 3.
const char* const kButtonNames[4] = {"~Y~es", "~N~o", "O~K~", "Cancel"};
const uint16_t kCommands[4] = {cmYes, cmNo, cmOK, cmCancel};
uint16_t messageBoxHelpCtx = hcNoContext;

// A rectangle of the given size centred on the desktop (or on the screen without one).
TRect centred(int width, int height) {
    TPoint area{width, height};
    if (TProgram::deskTop)
        area = static_cast<TView*>(TProgram::deskTop)->size;
    else if (TProgram::application)
        area = TProgram::application->size;
    TRect r(0, 0, width, height);
    r.move((area.x - width) / 2, (area.y - height) / 2);
    return r;
}

uint16_t runModal(TDialog* dialog) {
    uint16_t code = TProgram::application ? TProgram::application->execView(dialog) : cmCancel;
    return code;
}
} // namespace

void setMessageBoxHelpCtx(uint16_t aHelpCtx) {
    messageBoxHelpCtx = aHelpCtx;
}

uint16_t messageBoxRect(const TRect& r, const std::string& msg, uint16_t aOptions) {
    auto* dialog = new TDialog(r, kTitles[aOptions & 0x3]);
    dialog->helpCtx = messageBoxHelpCtx;
    dialog->insert(new TStaticText(TRect(3, 2, dialog->size.x - 2, dialog->size.y - 3), msg));

    std::vector<TButton*> buttons;
    TButton* defaultButton = nullptr;
    // No becomes the default only when mfNoDefault comes together with the No button itself;
    // otherwise the first button present is the default.
    const bool noDefault = (aOptions & mfNoDefault) && (aOptions & mfNoButton);
    // Starting at -2 means that, once each button has added its width plus a gap of 2, x is the
    // row's width without a trailing gap: three 10-wide buttons give 34, so in a 40-wide box the
    // row starts at (40 - 34) / 2 = 3.
    int x = -2;
    for (int i = 0; i < 4; ++i) {
        if (!(aOptions & (0x0100 << i))) continue;
        const bool isDefault = noDefault ? kCommands[i] == cmNo : buttons.empty();
        auto* b = new TButton(TRect(0, 0, 10, 2), kButtonNames[i], kCommands[i],
                              isDefault ? bfDefault : bfNormal);
        if (isDefault) defaultButton = b;
        x += b->size.x + 2;
        buttons.push_back(b);
    }
    x = (dialog->size.x - x) / 2;
    for (TButton* b : buttons) {
        dialog->insert(b);
        b->moveTo(x, dialog->size.y - 3);
        x += b->size.x + 2;
    }
    // Focuses the first selectable view; with mfNoDefault the focus then moves to the No button,
    // so focus and default agree.
    dialog->selectNext(false);
    if (noDefault && defaultButton) defaultButton->select();

    uint16_t code = runModal(dialog);
    delete dialog;
    return code;
}

uint16_t messageBox(const std::string& msg, uint16_t aOptions) {
    return messageBoxRect(centred(40, 9), msg, aOptions);
}

uint16_t messageBox(uint16_t aOptions, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string msg = vformatText(fmt, ap);
    va_end(ap);
    return messageBox(msg, aOptions);
}

uint16_t inputBoxRect(const TRect& bounds, const std::string& title, const std::string& aLabel,
                      char* s, int limit) {
    auto* dialog = new TDialog(bounds, title);
    int labelWidth = cstrLen(aLabel);

    TView* control = new TInputLine(TRect(4 + labelWidth, 2, dialog->size.x - 3, 3), limit);
    dialog->insert(control);
    dialog->insert(new TLabel(TRect(2, 2, 3 + labelWidth, 3), aLabel, control));

    // Both 10-wide buttons sit on rows size.y - 4 to size.y - 2: OK starts 24 columns from the
    // right edge, and Cancel 12 columns further on, leaving a gap of 2.
    TRect r(dialog->size.x - 24, dialog->size.y - 4, dialog->size.x - 14, dialog->size.y - 2);
    dialog->insert(new TButton(r, "O~K~", cmOK, bfDefault));
    r.move(12, 0);
    dialog->insert(new TButton(r, "Cancel", cmCancel, bfNormal));
    dialog->selectNext(false);
    dialog->setData(s);

    uint16_t code = runModal(dialog);
    if (code == cmOK) dialog->getData(s);
    delete dialog;
    return code;
}

uint16_t inputBoxRect(const TRect& bounds, const std::string& title, const std::string& aLabel,
                      std::string& s, int limit) {
    // A limit below 1 becomes 1, which gives a one-byte buffer holding only the terminator and so
    // an empty line.
    limit = std::max(limit, 1);
    std::vector<char> rec(static_cast<size_t>(limit), '\0');
    const std::string shown = cutText(s, static_cast<size_t>(limit - 1));
    std::memcpy(rec.data(), shown.data(), shown.size());
    uint16_t code = inputBoxRect(bounds, title, aLabel, rec.data(), limit);
    // strnlen stops at limit, so the copy back never reads past the buffer.
    if (code == cmOK) s.assign(rec.data(), strnlen(rec.data(), static_cast<size_t>(limit)));
    return code;
}

uint16_t inputBox(const std::string& title, const std::string& aLabel, std::string& s, int limit) {
    return inputBoxRect(centred(60, 8), title, aLabel, s, limit);
}

uint16_t inputBox(const std::string& title, const std::string& aLabel, char* s, int limit) {
    return inputBoxRect(centred(60, 8), title, aLabel, s, limit);
}
