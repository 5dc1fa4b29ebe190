// The command tail of a child program: one parameter text, split into the child's arguments at
// blanks with double quotes grouping (no shell), and the reverse for callers holding a list.
#pragma once

#include <string>
#include <vector>

// Blanks and tabs separate arguments; a double-quoted stretch keeps its blanks and may hold a
// quote written twice (""). The quotes themselves are dropped; "" alone is an empty argument.
std::vector<std::string> splitTail(const std::string& tail);

// One argument as splitTail reads it back: quoted when it is empty or holds a blank, a tab, a
// quote or a redirection sign.
std::string quoteArgument(const std::string& arg);

// The arguments joined by single blanks, each through quoteArgument.
std::string joinTail(const std::vector<std::string>& args);
