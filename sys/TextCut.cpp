#include "sys/TextCut.h"

#include "sys/TextDecode.h"

namespace {
// The number of bytes the first 'n' clusters of 'text' take.
size_t bytesOfChars(std::string_view text, int n) {
    size_t bytes = 0;
    decodeClusters(text, [&](const TextCluster& c) {
        if (n > 0) {
            bytes += c.bytes;
            --n;
        }
    });
    return bytes;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}
} // namespace

std::string cutText(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t end = 0;
    bool full = false;
    decodeClusters(text.substr(0, maxBytes + 64), [&](const TextCluster& c) {
        if (full || end + c.bytes > maxBytes)
            full = true;
        else
            end += c.bytes;
    });
    return std::string(text.substr(0, end));
}

std::string_view firstChars(std::string_view text, int n) {
    return text.substr(0, bytesOfChars(text, n));
}

std::string_view skipChars(std::string_view text, int n) {
    return text.substr(bytesOfChars(text, n));
}

std::string_view firstColumns(std::string_view text, int columns) {
    if (columns <= 0) return {};
    if (isAscii(text.substr(0, static_cast<size_t>(columns) + 1)))
        return text.substr(0, static_cast<size_t>(columns));
    size_t bytes = 0;
    int used = 0;
    bool full = false;
    decodeClusters(text, [&](const TextCluster& c) {
        if (full || used + c.width > columns) {
            full = true;
            return;
        }
        used += c.width;
        bytes += c.bytes;
    });
    return text.substr(0, bytes);
}

std::string skipColumns(std::string_view text, int columns) {
    if (columns <= 0) return std::string(text);
    size_t bytes = 0;
    int used = 0;
    decodeClusters(text, [&](const TextCluster& c) {
        if (used >= columns) return;
        used += c.width;
        bytes += c.bytes;
    });
    std::string rest = used > columns ? std::string(" ") : std::string();
    rest += text.substr(bytes);
    return rest;
}

std::string padText(std::string_view text, size_t columns) {
    std::string padded(text);
    const size_t used = static_cast<size_t>(textWidth(text));
    if (used < columns) padded.append(columns - used, ' ');
    return padded;
}
