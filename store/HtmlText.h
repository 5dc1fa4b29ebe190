// The readable text of an HTML part, for the decoded view of a message: tags dropped, scripts
// and styles left out, block elements as line breaks, character references as UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of 'html' (UTF-8 or ASCII-compatible text). Paragraphs are wrapped at 'width'
// characters; preformatted text keeps its lines. Never fails: text that is not HTML at all comes
// back as its words.
std::vector<std::string> htmlToText(std::string_view html, size_t width = 76);
