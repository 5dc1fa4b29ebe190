// The message window's Kill command.
#include "reading/KillMessage.h"

#include "frame/Commands.h"
#include "reading/KillDialog.h"
#include "reading/KillListDialog.h"
#include "reading/KillLists.h"
#include "reading/MsgWindow.h"
#include "store/AreaList.h"
#include "store/HeaderWords.h"
#include "store/KillMatch.h"
#include "ui/DeskTop.h"
#include "ui/Program.h"

namespace {
void editAndAdd(const std::string& title, const std::string& label, TPickList* list,
                uint16_t inputHelp, uint16_t pickHelp, const std::string& offered) {
    // With no list loaded there is nothing to add the text to.
    if (!list) return;
    // validView gives null when the new dialog cannot be used, and then the command ends without
    // adding anything.
    auto* dialog = static_cast<TKillListDialog*>(TProgram::application->validView(
        new TKillListDialog(title, label, list, inputHelp, pickHelp)));
    if (!dialog) return;
    // What the user sees in the header panel: encoded words decoded.
    dialog->setText(decodeHeaderWords(offered));
    const uint16_t end = TProgram::deskTop->execView(dialog);
    // Cancel yields an empty text, and an empty text, whether cancelled or erased by the user,
    // adds nothing to the list.
    const std::string text = end == cmCancel ? std::string() : dialog->text();
    // The dialog is destroyed before the list is written, since its text has already been copied
    // out.
    destroy(dialog);
    if (!text.empty()) addKillEntry(*list, text);
}
} // namespace

void killMessage(TMsgWindow& window) {
    // Without the application, the desk top or a selected index entry there is nothing to show or
    // to kill.
    if (!TProgram::application || !TProgram::deskTop || !window.entry) return;
    auto* choice = TProgram::application->validView(new TKillDialog);
    if (!choice) return;
    const uint16_t end = TProgram::deskTop->execView(choice);
    destroy(choice);
    // Read only after the choice dialog is gone; window.entry was checked for null above.
    const TIndexEntry& entry = *window.entry;
    // An end of cmYes goes to the subject list and cmNo to the From list; any other end, such as
    // Cancel, adds nothing.
    if (end == cmYes)
        editAndAdd("Subject kill list", "Subject:", subjectKillList, hcKillSubject,
                   hcKillSubjectPick, entry.subject);
    else if (end == cmNo)
        editAndAdd("From kill list", "From:", authorKillList, hcKillAuthor, hcKillAuthorPick,
                   entry.from);
}
