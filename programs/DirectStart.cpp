// kelvara's way of starting a child: directly. Only the definitions of ChildStart.h live here,
// so that kelvaras, which links its own (SwappingStart.cpp), never draws this file in.
#include "programs/ChildStart.h"

#include "programs/DosShell.h"

#include <cerrno>
#include <cstdio>

int startChild(const ChildRequest& request) {
    return runChild(request);
}

bool startShell(std::string& why, bool atTerminal) {
    if (atTerminal) {
        std::fputs("\033[H\033[2J", stdout); // a clear screen, as "cls" gave
        std::fputs("Type EXIT to return...", stdout);
        std::fflush(stdout);
    }
    if (runChild(std::vector<std::string>{commandInterpreter()}) != -1) return true;
    why = systemErrorText(errno);
    return false;
}
