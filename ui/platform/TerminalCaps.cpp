#include "ui/platform/TerminalCaps.h"

#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <term.h>

namespace {
// A string capability without its padding ("$<5>"), which a byte stream cannot express;
// 'found' tells whether the terminal has it at all.
std::string capability(const char* name, bool& found) {
    char* s = tigetstr(const_cast<char*>(name));
    found = s != nullptr && s != reinterpret_cast<char*>(-1);
    std::string r;
    if (!found) return r;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        r += *p;
    }
    return r;
}

void take(const char* name, std::string& into) {
    bool found = false;
    std::string s = capability(name, found);
    into = s;
}

bool startsWith(const char* s, const char* prefix) {
    return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}
} // namespace

TTerminalCaps TTerminalCaps::load(int fd) {
    TTerminalCaps caps;
    const char* term = std::getenv("TERM");
    int err = 0;
    if (term && *term && setupterm(nullptr, fd, &err) == OK) {
        caps.colors = tigetnum(const_cast<char*>("colors"));
        // A terminal without these simply has no such feature (the Linux console has no
        // alternate screen); empty strings send nothing.
        take("smcup", caps.enterCa);
        take("rmcup", caps.exitCa);
        take("civis", caps.hideCursor);
        take("cnorm", caps.showCursor);
        take("rmam", caps.wrapOff);
        take("smam", caps.wrapOn);
        bool hasReset = false;
        std::string reset = capability("sgr0", hasReset);
        if (hasReset) caps.attrReset = reset;
        bool hasShape = false;
        capability("Ss", hasShape);
        if (hasShape) {
            caps.cursorShapes = true;
            bool hasSe = false;
            caps.resetShape = capability("Se", hasSe);
            if (!hasSe) caps.resetShape = "\x1b[0 q";
        }
        del_curterm(cur_term);
    } else if (!term || !*term || std::strcmp(term, "dumb") == 0) {
        caps.colors = 0;
    }
    if (!caps.cursorShapes &&
        (startsWith(term, "xterm") || startsWith(term, "tmux") || startsWith(term, "screen"))) {
        caps.cursorShapes = true;
        caps.resetShape = "\x1b[0 q";
    }
    // Terminals that announce true colour show 16 colours even under an 8-colour TERM.
    const char* colorTerm = std::getenv("COLORTERM");
    if (caps.colors >= 8 && caps.colors < 16 && colorTerm && *colorTerm) caps.colors = 16;
    return caps;
}
