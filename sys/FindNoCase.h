// findNoCase: finding a key in a text without regard to the case of ASCII letters.
#pragma once

#include <string_view>

// Position of the first occurrence of 'key' in 'text', ignoring the case of A-Z; npos when there
// is none. An empty key never matches.
std::string_view::size_type findNoCase(std::string_view text, std::string_view key);
