#include "reading/ViewFile.h"

#include "frame/Commands.h"
#include "reading/FileViewerWindow.h"
#include "sys/SavedDirectory.h"
#include "ui/DeskTop.h"
#include "ui/FileDialog.h"
#include "ui/Program.h"

void viewFile(TApplication& app) {
    // The dialog walks the directories; the program stays where it was.
    SavedDirectory saved;
    auto* dialog = static_cast<TFileDialog*>(
        app.validView(new TFileDialog("*.*", "View a File", "~N~ame", fdOpenButton, 2)));
    if (!dialog) return;
    dialog->helpCtx = hcViewFileDialog;
    std::string path;
    if (app.execView(dialog) != cmCancel) dialog->getFileName(path);
    destroy(dialog);
    if (path.empty()) return;
    // Not run modally: the window stays on the desktop as an ordinary window.
    if (TView* window = app.validView(new TFileViewerWindow(path))) {
        window->helpCtx = hcFileViewer;
        TProgram::deskTop->insert(window);
    }
}
