#include "sys/TextWrap.h"

#include "sys/TextCut.h"
#include "sys/TextDecode.h"

namespace {

bool isQuoteChar(char c) {
    return c == '>' || c == '|' || c == ':';
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The least room a continuation row keeps for text after a repeated prefix.
constexpr int leastRoom = 10;

} // namespace

size_t quotePrefixLength(std::string_view line) {
    size_t i = 0;
    // Initials: letters right before a '>'.
    size_t letters = 0;
    while (letters < line.size() && letters < 3 && isLetter(line[letters]))
        ++letters;
    if (letters > 0 && letters < line.size() && line[letters] == '>') {
        i = letters;
    } else {
        while (i < line.size() && line[i] == ' ')
            ++i;
    }
    if (i >= 4 || i >= line.size() || !isQuoteChar(line[i])) return 0;
    size_t end = 0;
    for (; i < line.size() && (isQuoteChar(line[i]) || line[i] == ' '); ++i)
        if (isQuoteChar(line[i])) end = i + 1;
    while (end < line.size() && line[end] == ' ')
        ++end;
    return end;
}

std::vector<WrapRow> wrapLine(std::string_view line, int width) {
    std::vector<WrapRow> rows;
    if (width <= 0 || textWidth(line) <= width) {
        rows.push_back({0, line.size(), 0});
        return rows;
    }
    size_t prefix = quotePrefixLength(line);
    // The prefix is ASCII: its bytes are its columns.
    if (prefix == line.size() || static_cast<int>(prefix) > width - leastRoom) prefix = 0;

    size_t pos = 0;
    bool first = true;
    while (pos < line.size()) {
        const size_t repeated = first ? 0 : prefix;
        const int room = width - static_cast<int>(repeated);
        std::string_view rest = line.substr(pos);
        if (textWidth(rest) <= room) {
            rows.push_back({pos, rest.size(), repeated});
            break;
        }
        size_t fits = firstColumns(rest, room).size();
        // A character wider than the whole row still takes one row of its own.
        if (fits == 0) fits = std::max<size_t>(1, firstChars(rest, 1).size());
        size_t cut = fits;
        size_t next = fits;
        if (rest[fits] != ' ') {
            // The last blank that lets the row fit, past the prefix of the line's first row.
            const size_t blank = rest.rfind(' ', fits);
            const size_t least = first ? prefix : 0;
            if (blank != std::string_view::npos && blank > least) {
                cut = blank;
                next = blank;
            }
        }
        while (cut > 0 && rest[cut - 1] == ' ' && cut - 1 > (first ? prefix : 0))
            --cut;
        rows.push_back({pos, cut, repeated});
        pos += next;
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        first = false;
    }
    return rows;
}
