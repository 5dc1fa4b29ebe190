// Search keys: the text of a key field parsed into groups of words, and the test of a header
// value against them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The parsed form of a key field: the words of each group, every group closed by an empty
// string. "a;b c" gives a, "", b, c, "".
using TSearchKeys = std::vector<std::string>;

// Cuts the field at ';' into groups and each group at blanks into words, skipping empty pieces.
// A group of blanks alone gives only its closing empty string. A field without any group (empty,
// or only ';') reports "Error in text entry" and gives an empty list, which matches nothing.
TSearchKeys parseKeys(std::string_view field);

// True when some group has all its words somewhere in 'value' (any order, letter case ignored in
// every script, see foldText).
// A group without words matches every value. Encoded header words are matched both as they
// stand and decoded.
bool fieldMatches(std::string_view value, const TSearchKeys& keys);
