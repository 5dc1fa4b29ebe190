// What the terminal driver needs to know of the terminal, read from terminfo at start-up;
// xterm's sequences stand in where the terminal is not in the terminfo database.
#pragma once

#include <string>

struct TTerminalCaps {
    int colors = 8;
    std::string enterCa = "\x1b[?1049h"; // alternate screen on and off
    std::string exitCa = "\x1b[?1049l";
    std::string hideCursor = "\x1b[?25l";
    std::string showCursor = "\x1b[?25h";
    std::string wrapOff = "\x1b[?7l";
    std::string wrapOn = "\x1b[?7h";
    std::string attrReset = "\x1b[0m";
    bool cursorShapes = false; // the terminal takes DECSCUSR (block/underline cursor)
    std::string resetShape;    // back to the user's cursor shape

    // Reads the entry of $TERM for the terminal on 'fd'.
    static TTerminalCaps load(int fd);
};
