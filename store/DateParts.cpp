/*
 * Splits a Date value into day, month and year tokens and maps a month name to its index. Both
 * point into or read the caller's text without copying it.
 */
#include "store/DateParts.h"

namespace {
// The next blank-separated token of 'text' (runs of blanks count as one), or an empty view.
std::string_view nextToken(std::string_view& text) {
    // If the text holds only blanks, it is used up and the token is empty.
    std::string_view::size_type start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    std::string_view::size_type end = text.find(' ');
    std::string_view token = text.substr(0, end);
    // The rest keeps its leading blank, which the next call skips.
    text.remove_prefix(token.size());
    return token;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

// "Tue, 05 Jul 1994 10:00" loses "Tue, " and gives "05", "Jul" and "1994", which becomes "94". The
// time is never read.
DateParts dateParts(std::string_view date) {
    // "Tue, 05 Jul 1994": the day follows the comma and its blank.
    if (std::string_view::size_type comma = date.find(','); comma != std::string_view::npos)
        date.remove_prefix(comma + 2 <= date.size() ? comma + 2 : date.size());
    DateParts parts;
    parts.day = nextToken(date);
    parts.month = nextToken(date);
    parts.year = nextToken(date);
    if (parts.day.empty() || parts.month.empty() || parts.year.empty()) return {};
    if (parts.year.size() == 4) parts.year.remove_prefix(2);
    return parts;
}

int monthIndex(std::string_view month) {
    static const char* const names[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the first three characters count: "July" gives 6, "Ju" gives 12.
    if (month.size() < 3) return 12;
    for (int i = 0; i < 12; ++i) {
        if (lower(month[0]) == names[i][0] && lower(month[1]) == names[i][1] &&
            lower(month[2]) == names[i][2])
            return i;
    }
    return 12;
}
