// displayName: the person's name part of a From value, for the message list and the author order.
#pragma once

#include <string_view>

// The name inside "address (Full Name)", else the text before the last '<' of
// "Full Name <address>" (trailing blanks kept), else the text before the first '@'.
// The result is a part of 'from'.
std::string_view displayName(std::string_view from);
