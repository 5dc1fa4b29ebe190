// Blanks around a value in a line of a setup or message file: spaces and tabs at either end, and
// the CR of a line that ended in CR LF.
#pragma once

#include <string_view>

inline std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
