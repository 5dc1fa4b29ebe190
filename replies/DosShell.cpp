#include "DosShell.h"

#include "ChildFrame.h"
#include "MsgBox.h"
#include "Program.h"

#include <cerrno>
#include <cstdlib>

std::string commandInterpreter() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "/bin/sh";
}

void dosShell(TApplication& app) {
    // The shell is a process of its own: whatever directory it changes to, ours stays.
    ChildRequest request;
    request.argv = {commandInterpreter()};
    int result = runChild(app, request, KeyPrompt::never, "Type EXIT to return...");
    // A shell that cannot be found is said so: the user asked for it and would see nothing.
    if (result == -1)
        messageBox(mfError | mfOKButton, "Couldn't shell to Dos.\n%s",
                   systemErrorText(errno).c_str());
}
