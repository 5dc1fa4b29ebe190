#include "TextCut.h"

#include "ScreenCell.h"

std::string cutText(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // Find the lead byte of the character the cut falls into (continuation bytes are 10xxxxxx).
    size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < 3 &&
           (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    char32_t ch = 0;
    int n = textdetail::utf8SequenceLength(text.substr(lead), ch);
    size_t end =
        n > 0 && lead < maxBytes && lead + static_cast<size_t>(n) > maxBytes ? lead : maxBytes;
    return std::string(text.substr(0, end));
}
