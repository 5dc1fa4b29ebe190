/*
 * Builds the fixed "Kill Message By:" dialog, centred, whose three buttons end it with the command
 * that tells the caller the choice.
 */
#include "reading/KillDialog.h"

#include "frame/Commands.h"
#include "ui/Button.h"

TKillDialog::TKillDialog() : TDialog(TRect(20, 9, 60, 14), "Kill Message By:") {
    options |= ofCentered;
    auto* subject = new TButton(TRect(2, 2, 13, 4), "~S~ubject", cmYes, bfDefault);
    subject->helpCtx = hcKillChoiceSubject;
    insert(subject);
    auto* from = new TButton(TRect(14, 2, 25, 4), "~F~rom", cmNo, bfNormal);
    from->helpCtx = hcKillChoiceAuthor;
    insert(from);
    auto* cancel = new TButton(TRect(26, 2, 37, 4), "~C~ancel", cmCancel, bfNormal);
    cancel->helpCtx = hcCancelButton;
    insert(cancel);
    // Subject gets the focus and is the default button, so Enter chooses it.
    subject->select();
}
