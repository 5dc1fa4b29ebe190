// Text that came from a server (its answers, the names of groups and folders) shown on one
// line of the terminal: no byte of it can act as a terminal control, and it cannot start a
// line of its own.
#pragma once

#include <string>
#include <string_view>

// 'text' with every control byte, line feed and tab included, and every byte outside
// well-formed UTF-8 shown as '?'.
std::string serverText(std::string_view text);
