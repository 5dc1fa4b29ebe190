/*
 * Builds the dialogs of writing a message from labelled input lines, optional picklist buttons and
 * command buttons. Each dialog is returned unvalidated for the caller to run. In the header
 * dialogs, the order and lengths of the input lines make up the data record that askAndStore
 * passes as NewsReplyRecord or MailReplyRecord. Reordering or resizing a line therefore changes
 * the record layout.
 */
#include "replies/ReplyDialogs.h"

#include "frame/Commands.h"
#include "frame/PickButton.h"
#include "ui/Button.h"
#include "ui/Dialog.h"
#include "ui/InputLine.h"
#include "ui/Label.h"
#include "ui/RadioButtons.h"

namespace {

// The label fills columns 3 to labelEnd and the input fills labelEnd to inputEnd, both on one row.
// The label is linked to the input, so its hot key and a click select the input. length is the
// input line's length as TInputLine takes it.
TInputLine* addField(TDialog* d, int labelEnd, int inputEnd, int row, const char* label, int length,
                     uint16_t help) {
    auto* input = new TInputLine(TRect(labelEnd, row, inputEnd, row + 1), length);
    input->helpCtx = help;
    d->insert(new TLabel(TRect(3, row, labelEnd, row + 1), label, input));
    d->insert(input);
    return input;
}

void addPickButton(TDialog* d, int x, int row, TInputLine* link, TPickList* list, uint16_t help) {
    // With no list there is no button, and the field is a plain input line.
    if (!list) return;
    // Three columns wide, right after the input line it fills from the list.
    auto* button = new TPickButton(TRect(x, row, x + 3, row + 1), link, list);
    button->helpCtx = help;
    d->insert(button);
}

void addButton(TDialog* d, const TRect& r, const char* title, uint16_t command, uint8_t flags,
               uint16_t help) {
    auto* button = new TButton(r, title, command, flags);
    button->helpCtx = help;
    d->insert(button);
}

} // namespace

TDialog* makeReplyOptionsDialog() {
    auto* d = new TDialog(TRect(20, 8, 60, 15), "Reply Options");
    d->options |= ofCentered;
    auto* kind =
        new TRadioButtons(TRect(4, 3, 14, 5), new TSItem("~N~ews", new TSItem("~M~ail", nullptr)));
    kind->helpCtx = hcReplyNews; // the second button shows the hint of the next context
    d->insert(new TLabel(TRect(3, 2, 14, 3), "Reply Type", kind));
    d->insert(kind);
    // bfDefault makes Enter quote; cmYes and cmNo are read by replyToMessage.
    addButton(d, TRect(17, 2, 36, 4), "~Q~uote Message", cmYes, bfDefault, hcIncludeMsg);
    addButton(d, TRect(17, 4, 36, 6), "~D~on't Quote", cmNo, bfNormal, hcNoIncludeMsg);
    // Focus starts on the reply type.
    kind->select();
    return d;
}

TDialog* makeNewsHeaderDialog(TPickList* groups) {
    auto* d = new TDialog(TRect(7, 5, 72, 18), "Message Reply Options");
    d->options |= ofCentered;
    // Newsgroups takes 256 and the other fields 81, matching the field sizes the record is read
    // into.
    TInputLine* first = addField(d, 16, 59, 2, "Newsgroups :", 256, hcNewsGroup);
    addPickButton(d, 59, 2, first, groups, hcNewsPick);
    addField(d, 16, 59, 3, "Subject    :", 81, hcSubject);
    addField(d, 16, 59, 4, "Followup-To:", 81, hcFollowupTo);
    addField(d, 16, 59, 5, "Keywords   :", 81, hcKeywords);
    addField(d, 16, 59, 6, "Summary    :", 81, hcSummary);
    addField(d, 16, 59, 7, "Reply-To   :", 81, hcReplyTo);
    addButton(d, TRect(34, 9, 44, 11), "Cancel", cmCancel, bfNormal, hcCancelButton);
    addButton(d, TRect(47, 9, 57, 11), "O~K~", cmOK, bfDefault, hcOKButton);
    // Typing starts in Newsgroups.
    first->select();
    return d;
}

TDialog* makeMailHeaderDialog(TPickList* addresses) {
    auto* d = new TDialog(TRect(9, 6, 71, 17), "Message Reply Options");
    d->options |= ofCentered;
    // The mail dialog has no Followup-To line, so its record is one field shorter than the news
    // record.
    TInputLine* first = addField(d, 13, 56, 2, "To      :", 256, hcMailTo);
    addPickButton(d, 56, 2, first, addresses, hcMailPick);
    addField(d, 13, 56, 3, "Subject :", 81, hcSubject);
    addField(d, 13, 56, 4, "Keywords:", 81, hcKeywords);
    addField(d, 13, 56, 5, "Summary :", 81, hcSummary);
    addField(d, 13, 56, 6, "Reply-To:", 81, hcReplyTo);
    addButton(d, TRect(33, 8, 43, 10), "Cancel", cmCancel, bfNormal, hcCancelButton);
    addButton(d, TRect(47, 8, 57, 10), "O~K~", cmOK, bfDefault, hcOKButton);
    first->select();
    return d;
}
