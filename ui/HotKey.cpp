/*
 * Finds the shortcut letter marked by '~' in a control's text and matches typed characters against
 * it, both compared in upper case.
 */
#include "ui/HotKey.h"

#include <cctype>

char hotKey(std::string_view text) {
    auto p = text.find('~');
    if (p == std::string_view::npos || p + 1 >= text.size()) return 0;
    auto c = static_cast<unsigned char>(text[p + 1]);
    // Control characters, non-ASCII bytes and a doubled '~' mark no letter.
    if (c < 0x20 || c >= 0x80 || c == '~') return 0;
    return static_cast<char>(std::toupper(c));
}

bool isHotKeyChar(char c, uint8_t charCode) {
    return c != 0 && charCode != 0 && std::toupper(charCode) == static_cast<unsigned char>(c);
}
