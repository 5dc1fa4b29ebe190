/*
 * While another view has the focus, the name line follows the file list's cmFileFocused
 * broadcasts. It shows a file's name, or a directory as "name/" plus the dialog's wildcard, cut to
 * maxLen. A default button pressed from the list therefore acts on the focused entry.
 */
#include "ui/FileInputLine.h"

#include "sys/TextCut.h"
#include "ui/FileDialog.h"
#include "ui/FileList.h"

TFileInputLine::TFileInputLine(const TRect& bounds, int aMaxLen) : TInputLine(bounds, aMaxLen) {
    eventMask |= evBroadcast;
}

void TFileInputLine::handleEvent(TEvent& event) {
    TInputLine::handleEvent(event);
    // While the line has the focus it ignores the list, so the user's typing is never overwritten.
    if (event.what != evBroadcast || event.message.command != cmFileFocused || (state & sfSelected))
        return;
    const auto* rec = static_cast<const TSearchRec*>(event.message.infoPtr);
    // An empty name comes from an empty list, and the current text is kept.
    if (!rec || rec->name.empty()) return;
    std::string text = rec->name;
    if (rec->directory) {
        auto* dialog = dynamic_cast<TFileDialog*>(owner);
        text += "/";
        if (dialog) text += dialog->wildCard;
    }
    data = cutText(text, static_cast<size_t>(maxLen));
    selectAll(false);
}
