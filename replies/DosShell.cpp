#include "DosShell.h"

#include "ChildStart.h"
#include "MsgBox.h"
#include "Program.h"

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
    app.suspend();
    std::string why;
    bool ran = startShell(why);
    app.resume();
    if (!ran) messageBox(mfError | mfOKButton, "Couldn't shell to Dos.\n%s", why.c_str());
}
