// Pieces of stored text cut by bytes or by characters, never inside a UTF-8 character, and
// text padded to a number of screen columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most 'maxBytes' bytes of 'text'. When the cut would fall inside a valid UTF-8 sequence, the
// whole character is left out, so that no stray byte shows at the end.
std::string cutText(std::string_view text, size_t maxBytes);

// The first 'n' characters of 'text' (a multi-byte character counts as one); all of it when it
// has fewer.
std::string_view firstChars(std::string_view text, int n);

// The text after its first 'n' characters; nothing when it has fewer.
std::string_view skipChars(std::string_view text, int n);

// 'text' followed by as many blanks as it takes to fill 'columns' screen cells (a multi-byte
// character takes one); the text itself when it fills them already. For printf's "%-Ns" on
// stored text, whose bytes are no measure of the columns it takes.
std::string padText(std::string_view text, size_t columns);
