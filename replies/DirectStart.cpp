// kelvara's way of starting a child: directly. Only the definitions of ChildStart.h live here,
// so that kelvaras, which links its own (SwappingStart.cpp), never draws this file in.
#include "ChildStart.h"

#include "DosShell.h"

#include <cerrno>
#include <cstdio>

int startChild(const ChildRequest& request) {
    return runChild(request);
}

bool startShell(std::string& why) {
    // Clear the screen for the shell, as "cls" did.
    std::fputs("\033[H\033[2J", stdout);
    std::fputs("Type EXIT to return...", stdout);
    std::fflush(stdout);
    if (runChild(std::vector<std::string>{commandInterpreter()}) != -1) return true;
    why = systemErrorText(errno);
    return false;
}
