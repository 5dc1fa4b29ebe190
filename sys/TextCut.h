// Pieces of stored text cut by bytes, by characters or by screen columns, always between grapheme
// clusters (never inside a UTF-8 character nor between a letter and its accent), and text padded
// to a number of screen columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most 'maxBytes' bytes of 'text', ending at a cluster boundary: a character (with its marks)
// that would not fit whole is left out, so that no stray byte or lone letter shows at the end.
std::string cutText(std::string_view text, size_t maxBytes);

// The first 'n' characters of 'text', a character being a grapheme cluster; all of it when it
// has fewer.
std::string_view firstChars(std::string_view text, int n);

// The text after its first 'n' characters (grapheme clusters); nothing when it has fewer.
std::string_view skipChars(std::string_view text, int n);

// The longest head of 'text' whose characters take at most 'columns' screen columns: a wide
// character that would stand half outside is left out.
std::string_view firstColumns(std::string_view text, int columns);

// The text as it shows scrolled left by 'columns' screen columns: a wide character cut by the
// left edge leaves a blank.
std::string skipColumns(std::string_view text, int columns);

// 'text' followed by as many blanks as it takes to fill 'columns' screen columns; the text itself
// when it fills them already. For printf's "%-Ns" on stored text, whose bytes are no measure of
// the columns it takes.
std::string padText(std::string_view text, size_t columns);
