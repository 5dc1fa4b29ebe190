// cutText: a stored text cut to a number of bytes without splitting a UTF-8 character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most 'maxBytes' bytes of 'text'. When the cut would fall inside a valid UTF-8 sequence, the
// whole character is left out, so that no stray byte shows at the end.
std::string cutText(std::string_view text, size_t maxBytes);
