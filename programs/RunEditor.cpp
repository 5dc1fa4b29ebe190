/*
 * Splits the setup's editor setting into words and runs it on one file inside the child frame,
 * with a message box when no editor is set or it cannot be started.
 */
#include "programs/RunEditor.h"

#include "programs/ChildFrame.h"
#include "store/SetupRecord.h"
#include "ui/MsgBox.h"

#include <cerrno>
#include <cstring>

std::vector<std::string> editorCommand(const std::string& setting) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < setting.size()) {
        // Blanks and tabs both separate words, and a run of them gives no empty word, so an
        // all-blank setting gives an empty vector.
        while (i < setting.size() && (setting[i] == ' ' || setting[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < setting.size() && setting[i] != ' ' && setting[i] != '\t')
            ++i;
        if (i > start) words.push_back(setting.substr(start, i - start));
    }
    return words;
}

bool runEditor(TApplication& app, const std::string& path) {
    // The field need not end in a null; strnlen stops at its size.
    std::string setting(setup.paths.editorPath,
                        strnlen(setup.paths.editorPath, sizeof setup.paths.editorPath));
    ChildRequest request;
    request.argv = editorCommand(setting);
    if (request.argv.empty()) {
        messageBox(mfError | mfOKButton, "No editor entered in setup");
        return false;
    }
    request.argv.push_back(path);
    // An editor that cannot be started gets the error box, not the key prompt.
    int result = runChild(app, request, KeyPrompt::afterExitCode);
    if (result == -1) {
        // errno is kept before anything else runs, so the box shows the start's own error.
        int err = errno;
        messageBox(mfError | mfOKButton, "Unable to run %s\n%s", setting.c_str(),
                   systemErrorText(err).c_str());
        return false;
    }
    return true;
}
