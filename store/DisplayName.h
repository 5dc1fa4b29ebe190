// displayName: the person's name part of a From value, for the message list and the author order.
#pragma once

#include <string>
#include <string_view>

// The name inside "address (Full Name)", else the text before the last '<' of
// "Full Name <address>" (trailing blanks kept), else the text before the first '@'.
// The result is a part of 'from'.
std::string_view displayName(std::string_view from);

// A name or From value as the user reads it: the quotes of its quoted strings dropped, and
// inside them the backslashes that quote a character: "Gao, D\"x\"" <a@b> reads Gao, D"x" <a@b>.
// Text outside quotes stays as it is.
std::string unquotedName(std::string_view text);
