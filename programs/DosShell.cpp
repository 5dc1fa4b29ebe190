#include "programs/DosShell.h"

#include "programs/ChildFrame.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"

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
    std::string why;
    if (!runShell(app, why))
        messageBox(mfError | mfOKButton, "Couldn't shell to Dos.\n%s", why.c_str());
}
