// Whether a message's body is stored as the reader sees it, so that a search may look at the
// stored bytes themselves.
#pragma once

#include <string_view>

// True for a header without a transfer encoding other than 7bit, 8bit or binary, whose content
// (if it names one) is text/plain in US-ASCII or UTF-8 (or without a charset). Any other body
// (quoted-printable, base64, another charset, multipart, HTML) is shown decoded.
bool bodyStoredAsShown(std::string_view header);
