#include "sys/TextCut.h"

#include "sys/TextDecode.h"

namespace {
// The number of bytes the first 'n' characters of 'text' take.
size_t bytesOfChars(std::string_view text, int n) {
    size_t bytes = 0;
    decodeText(text, [&](char32_t, int len) {
        if (n > 0) {
            bytes += static_cast<size_t>(len);
            --n;
        }
    });
    return bytes;
}
} // namespace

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

std::string_view firstChars(std::string_view text, int n) {
    return text.substr(0, bytesOfChars(text, n));
}

std::string_view skipChars(std::string_view text, int n) {
    return text.substr(bytesOfChars(text, n));
}

std::string padText(std::string_view text, size_t columns) {
    std::string padded(text);
    const size_t used = static_cast<size_t>(textWidth(text));
    if (used < columns) padded.append(columns - used, ' ');
    return padded;
}
