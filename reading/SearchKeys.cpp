/*
 * Parses a search-key field into groups of words and tests header values against them. parseKeys
 * builds the flat list that rawFieldMatches walks, with every group closed by an empty string.
 * fieldMatches tries the value as it stands first, and decodes encoded words only when that fails
 * and the value holds "=?".
 */
#include "reading/SearchKeys.h"

#include "store/HeaderWords.h"
#include "sys/NoCase.h"
#include "ui/MsgBox.h"

namespace {
// Each word of the current group must be found while groupCanMatch holds, and the group's empty
// closer then decides. After a miss, the group's remaining words are not searched. Example: keys
// a, "", b, c, "" against "c b" fail on a, reset at the first closer, find b and c, and return
// true at the second. A list without a closer returns false.
bool rawFieldMatches(std::string_view value, const TSearchKeys& keys) {
    bool groupCanMatch = true;
    for (const std::string& word : keys) {
        if (word.empty()) {
            if (groupCanMatch) return true;
            groupCanMatch = true;
        } else if (groupCanMatch) {
            groupCanMatch = findNoCase(value, word) != std::string_view::npos;
        }
    }
    return false;
}

// Runs of blanks are skipped, so "  x  y " gives x and y. The closer is pushed even when the group
// holds no word.
void appendWords(std::string_view group, TSearchKeys& out) {
    size_t i = 0;
    while (i < group.size()) {
        while (i < group.size() && group[i] == ' ')
            ++i;
        size_t end = i;
        while (end < group.size() && group[end] != ' ')
            ++end;
        if (end > i) out.emplace_back(group.substr(i, end - i));
        i = end;
    }
    out.emplace_back();
}
} // namespace

TSearchKeys parseKeys(std::string_view field) {
    TSearchKeys out;
    size_t i = 0;
    // i may reach field.size() so that the piece after the last ';' is taken. end > i skips empty
    // pieces, so "a;;b" gives only the groups a and b.
    while (i <= field.size()) {
        size_t end = field.find(';', i);
        if (end == std::string_view::npos) end = field.size();
        if (end > i) appendWords(field.substr(i, end - i), out);
        i = end + 1;
    }
    if (out.empty()) messageBox("Error in text entry", mfError | mfOKButton);
    return out;
}

bool fieldMatches(std::string_view value, const TSearchKeys& keys) {
    if (rawFieldMatches(value, keys)) return true;
    // Only a value that holds an encoded word can read differently decoded.
    if (value.find("=?") == std::string_view::npos) return false;
    return rawFieldMatches(decodeHeaderWords(value), keys);
}
