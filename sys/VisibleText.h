// Text from outside (names in a packet, a child program's output) made safe to show or to write
// to the terminal: no byte of it can act as a terminal control.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// 'text' with every control character replaced by '?': the bytes below 0x20 except the line
// feed and the tab, 0x7F, the C1 controls U+0080 to U+009F, and every byte that is not part of a
// well-formed UTF-8 character (a lone 0x9B is a control to some terminals). Other UTF-8
// characters stay as they are.
std::string visibleText(std::string_view text);

// Whether 'text' holds a byte visibleText would replace, or a line feed or tab.
bool hasControlBytes(std::string_view text);

// The names for a message: each made visible (line feeds and tabs too) and cut to 60 bytes,
// joined by ", " while they fit in about 'room' bytes, then " and N more".
std::string nameList(const std::vector<std::string>& names, size_t room = 240);
