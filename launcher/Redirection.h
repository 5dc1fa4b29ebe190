// Redirections written in a child's command tail: "<name" standard input, ">name" standard
// output created afresh, ">>name" appended, ">&name" standard error, ">&>name" appended.
#pragma once

#include <string>

struct Redirection {
    std::string input;
    std::string output;
    std::string error;
    bool appendOutput = false;
    bool appendError = false;
};

// Takes every redirection out of the tail (quoted text is left alone) and fills 'out'. Blanks
// after the sign are skipped; the name is a quoted stretch or runs to the next blank, tab, '<',
// '>' or '|'. False for an empty name or a second redirection of the same handle; the tail is
// then unchanged.
bool parseRedirection(std::string& tail, Redirection& out);
