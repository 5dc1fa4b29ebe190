#include "DosShell.h"

#include "ChildProcess.h"
#include "MsgBox.h"
#include "Program.h"

#include <cerrno>
#include <cstdio>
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
    // Clear the screen for the shell, as "cls" did.
    std::fputs("\033[H\033[2J", stdout);
    std::fputs("Type EXIT to return...", stdout);
    std::fflush(stdout);
    int result = runChild(std::vector<std::string>{commandInterpreter()});
    int err = errno;
    app.resume();
    if (result == -1)
        messageBox(mfError | mfOKButton, "Couldn't shell to Dos.\n%s",
                   systemErrorText(err).c_str());
}
