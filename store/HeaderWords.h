// decodeHeaderWords: the text of a Subject or From line as the user should read it, with the
// encoded words of mail headers ("=?ISO-8859-1?Q?Herv=E9?=") turned into UTF-8.
#pragma once

#include <string>
#include <string_view>

// Decodes every well-formed encoded word (Q or B encoding, any charset iconv knows) to UTF-8.
// Blanks between two encoded words are dropped, as mail wants; other text is copied as it is.
// A word that is malformed, names an unknown charset or does not convert stays as written.
// Control characters a decoded word brings are shown as blanks, so a header cannot move the
// cursor or break a line on the screen.
std::string decodeHeaderWords(std::string_view text);
