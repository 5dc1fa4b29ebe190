/*
 * Plain scan: each start position whose byte folds to the key's folded first byte is compared on
 * until a byte differs. Only a-z fold, so every other byte must match exactly.
 */
#include "sys/FindNoCase.h"

namespace {
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

std::string_view::size_type findNoCase(std::string_view text, std::string_view key) {
    if (key.empty() || key.size() > text.size()) return std::string_view::npos;
    const char first = upper(key[0]);
    for (std::string_view::size_type pos = 0; pos + key.size() <= text.size(); ++pos) {
        if (upper(text[pos]) != first) continue;
        std::string_view::size_type i = 1;
        while (i < key.size() && upper(text[pos + i]) == upper(key[i]))
            ++i;
        if (i == key.size()) return pos;
    }
    return std::string_view::npos;
}
