#include "store/DisplayName.h"

std::string_view displayName(std::string_view from) {
    using sv = std::string_view;
    if (sv::size_type open = from.find('('); open != sv::npos) {
        sv name = from.substr(open + 1);
        if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        if (sv::size_type close = name.rfind(')'); close != sv::npos) name = name.substr(0, close);
        return name;
    }
    if (from.find('>') != sv::npos) {
        if (sv::size_type angle = from.rfind('<'); angle != sv::npos) return from.substr(0, angle);
    }
    return from.substr(0, from.find('@'));
}

std::string unquotedName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\' && i + 1 < text.size()) {
            out.push_back(text[++i]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}
