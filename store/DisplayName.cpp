/*
 * Picks the name part of a From value as a view into it, choosing parenthesised, angle-bracket or
 * address form in that order.
 */
#include "store/DisplayName.h"

std::string_view displayName(std::string_view from) {
    using sv = std::string_view;
    if (sv::size_type open = from.find('('); open != sv::npos) {
        sv name = from.substr(open + 1);
        if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        // Without a closing ')', everything after '(' is kept. "a@b (Joe Q)" gives "Joe Q".
        if (sv::size_type close = name.rfind(')'); close != sv::npos) name = name.substr(0, close);
        return name;
    }
    if (from.find('>') != sv::npos) {
        if (sv::size_type angle = from.rfind('<'); angle != sv::npos) return from.substr(0, angle);
    }
    // Without '@', the whole value is returned.
    return from.substr(0, from.find('@'));
}
