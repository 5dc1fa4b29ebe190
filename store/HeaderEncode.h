// Header fields a user typed, made fit for mail and news: text with bytes above 127 turned into
// RFC 2047 encoded words (UTF-8), so that the far end need not guess the character set; and the
// addresses an address field names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether any byte of the text is above 127.
bool hasEightBit(std::string_view text);

// An unstructured field (Subject, Keywords, Summary): the text as it is when it is pure ASCII,
// else with its non-ASCII words encoded.
std::string encodeHeaderText(std::string_view text);

// An address field (To, Reply-To): the text as it is when it is pure ASCII, else its display
// names encoded and the addresses kept. Text that holds no address is encoded as plain text.
std::string encodeAddressText(std::string_view text);

// The bare addresses of an address field ("A <a@x>, b@y" gives a@x and b@y; groups opened up).
std::vector<std::string> headerAddresses(std::string_view field);
