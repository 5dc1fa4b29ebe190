// Lines too long for a window, broken into rows that fit it: at blanks, a word longer than a row
// cut, and a quoted line's quote prefix repeated before each of its continuation rows.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// One row of a wrapped line: the bytes [start, start + length) of the line, after the line's
// first 'prefix' bytes (0 on the line's first row and where no prefix is repeated).
struct WrapRow {
    size_t start = 0;
    size_t length = 0;
    size_t prefix = 0;
};

// The length of a line's quote prefix: the run of '>', '|' and ':' (with blanks between them, and
// up to three letters of initials before a '>') that starts within its first four characters,
// with the blanks after it; 0 when the line is not quoted.
size_t quotePrefixLength(std::string_view line);

// The rows of 'line' in a window 'width' screen columns wide (not wrapped when width is 0 or less,
// or the line fits). A row ends before the last blank that lets it fit, and the blanks at a break
// are not shown; a word wider than the row is cut between characters. Continuation rows repeat
// the quote prefix while it leaves room for at least ten columns of text. Always one row at
// least.
std::vector<WrapRow> wrapLine(std::string_view line, int width);
