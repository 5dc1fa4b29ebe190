// Text put in the form searches compare, so that they find what the reader sees: composed
// (Unicode NFC, a letter and its accent typed apart equal the letter typed whole) and case
// folded in every script (Unicode full case folding: "ß" matches "ss", "Σ" and "ς" match "σ").
// Accents, compatibility forms (full-width letters) and kana are not folded.
#pragma once

#include <string>
#include <string_view>

// The folded UTF-8 of stored text; bytes that are not UTF-8 are read as ISO-8859-1, as on the
// screen. Line ends and other controls stay as they are.
std::string foldText(std::string_view text);
// foldText appended to 'out', without a string of its own.
void appendFolded(std::string& out, std::string_view text);

// Whether every byte of the text is US-ASCII, for which folding is only the case of A-Z.
bool isAsciiText(std::string_view text);
