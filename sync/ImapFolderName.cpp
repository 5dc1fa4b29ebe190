/*
 * Converts folder names between UTF-8 and IMAP's modified UTF-7. In that form printable ASCII
 * stands for itself, '&' is written "&-", and each run of other characters becomes '&', the base64
 * of its UTF-16 big-endian units, and '-'. encodeFolderName refuses text that is not UTF-8, and
 * decodeFolderName refuses any form it would not produce itself. serverFolderName and
 * shownFolderName fall back to the name as given when either one refuses, and INBOX in any case is
 * sent as INBOX.
 */
#include "sync/ImapFolderName.h"

#include <cstdint>
#include <vector>

namespace {

constexpr char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

// The inverse of the alphabet above. Any other character gives -1, which makes decoding fail.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == ',') return 63;
    return -1;
}

bool printable(uint32_t c) {
    return c >= 0x20 && c <= 0x7e;
}

// The code points of UTF-8 text; false on a byte sequence that is not UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included).
bool utf8CodePoints(std::string_view s, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes: 110xxxxx one, 1110xxxx two,
        // 11110xxx three. A stray continuation byte, or 0xF8 and up, gives -1.
        int more = b < 0x80             ? 0
                   : (b & 0xE0) == 0xC0 ? 1
                   : (b & 0xF0) == 0xE0 ? 2
                   : (b & 0xF8) == 0xF0 ? 3
                                        : -1;
        // The sequence would run past the end of the text.
        if (more < 0 || s.size() - i <= static_cast<size_t>(more)) return false;
        // 0x3F >> more keeps the lead byte's payload bits: 5 bits for two bytes, 4 for three, 3
        // for four.
        uint32_t c = more == 0 ? b : b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            auto next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // least[more] is the smallest value that needs that many bytes: C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::optional<std::string> encodeFolderName(std::string_view name) {
    std::vector<uint32_t> points;
    if (!utf8CodePoints(name, points)) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < points.size();) {
        if (printable(points[i])) {
            out += points[i] == '&' ? "&-" : std::string(1, static_cast<char>(points[i]));
            ++i;
            continue;
        }
        // One run for all the characters up to the next printable one, as UTF-16 big-endian.
        std::vector<uint8_t> bytes;
        for (; i < points.size() && !printable(points[i]); ++i) {
            uint32_t c = points[i];
            auto unit = [&](uint32_t u) {
                bytes.push_back(static_cast<uint8_t>(u >> 8));
                bytes.push_back(static_cast<uint8_t>(u));
            };
            if (c >= 0x10000) {
                // A character past U+FFFF becomes a surrogate pair: U+1F600 gives 0xD83D and then
                // 0xDE00.
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        }
        out += '&';
        uint32_t bits = 0;
        int count = 0;
        // Bits are drawn off six at a time, and count stays below 6 between bytes, so no unread
        // bit is shifted out of 'bits'.
        for (uint8_t b : bytes) {
            bits = bits << 8 | b;
            count += 8;
            while (count >= 6) {
                count -= 6;
                out += base64[(bits >> count) & 0x3F];
            }
        }
        // The 2 or 4 bits left over are padded with zeros, and no '=' is written. Example: one
        // unit is 16 bits, so two full characters, then 4 bits padded to make a third.
        if (count > 0) out += base64[(bits << (6 - count)) & 0x3F];
        out += '-';
    }
    return out;
}

std::optional<std::string> decodeFolderName(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        char c = name[i];
        // Only printable ASCII may appear in the encoded form.
        if (!printable(static_cast<unsigned char>(c))) return std::nullopt;
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        size_t end = name.find('-', i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        // An empty run, "&-", is a literal '&'.
        if (end == i + 1) {
            out += '&';
            i = end + 1;
            continue;
        }
        uint32_t bits = 0;
        int count = 0;
        uint32_t high = 0; // a high surrogate waiting for its low one
        for (size_t k = i + 1; k < end; ++k) {
            int v = base64Value(name[k]);
            if (v < 0) return std::nullopt;
            // Only the low 24 bits are kept. At most 21 bits are unread at this point, so none of
            // them is lost.
            bits = (bits << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
            count += 6;
            if (count < 16) continue;
            count -= 16;
            uint32_t unit = bits >> count & 0xFFFF;
            // A high surrogate must be followed at once by a low one within the same run.
            if (high) {
                if (unit < 0xDC00 || unit > 0xDFFF) return std::nullopt;
                appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                high = 0;
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                high = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return std::nullopt;
            } else if (printable(unit)) {
                return std::nullopt; // printable ASCII is never encoded
            } else {
                appendUtf8(out, unit);
            }
        }
        // What is left must be the zero bits that fill the last base64 character.
        if (high || count >= 6 || (bits & ((1u << count) - 1)) != 0) return std::nullopt;
        i = end + 1;
    }
    return out;
}

// Ignores case by clearing bit 0x20 of each byte: "inbox" and "Inbox" both match.
bool isInbox(std::string_view name) {
    static constexpr std::string_view inbox = "INBOX";
    if (name.size() != inbox.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if ((name[i] & ~0x20) != inbox[i]) return false;
    return true;
}

std::string serverFolderName(const std::string& name) {
    if (isInbox(name)) return "INBOX";
    // A name that is not UTF-8 is sent as it stands.
    return encodeFolderName(name).value_or(name);
}

std::string shownFolderName(const std::string& server) {
    // A server name that is not valid modified UTF-7 is shown as it stands.
    return decodeFolderName(server).value_or(server);
}
