#include "store/HeaderWords.h"
#include "sys/NoCase.h"

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace {

struct EncodedWord {
    size_t start = 0;    // position of the opening "=?"
    size_t end = 0;      // position just past the closing "?="
    std::string charset; // without an RFC 2231 language suffix
    std::string bytes;   // the decoded bytes, still in the charset
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> decodeQ(std::string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=') {
            if (i + 2 >= in.size()) return std::nullopt;
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Padding may be left out, as some mailers do; anything else out of place makes the word broken.
std::optional<std::string> decodeB(std::string_view in) {
    while (!in.empty() && in.back() == '=')
        in.remove_suffix(1);
    if (in.size() % 4 == 1) return std::nullopt;
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        int v = base64Value(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// An encoded word starting at 'pos' ("=?charset?enc?text?="), or nothing when there is none.
std::optional<EncodedWord> parseWord(std::string_view text, size_t pos) {
    if (text.compare(pos, 2, "=?") != 0) return std::nullopt;
    size_t q1 = text.find('?', pos + 2);
    if (q1 == std::string_view::npos || q1 == pos + 2) return std::nullopt;
    if (q1 + 2 >= text.size() || text[q1 + 2] != '?') return std::nullopt;
    size_t close = text.find("?=", q1 + 3);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view charset = text.substr(pos + 2, q1 - pos - 2);
    std::string_view encoded = text.substr(q1 + 3, close - q1 - 3);
    for (char c : charset)
        if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    for (char c : encoded)
        if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (size_t star = charset.find('*'); star != std::string_view::npos)
        charset = charset.substr(0, star);
    if (charset.empty()) return std::nullopt;

    std::optional<std::string> bytes;
    switch (text[q1 + 1]) {
    case 'Q':
    case 'q':
        bytes = decodeQ(encoded);
        break;
    case 'B':
    case 'b':
        bytes = decodeB(encoded);
        break;
    default:
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    return EncodedWord{pos, close + 2, std::string(charset), std::move(*bytes)};
}

std::optional<std::string> convertWith(const std::string& charset, const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
            if (errno != E2BIG) {
                ok = false;
                break;
            }
            size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            o = out.data() + used;
            outLeft = out.size() - used;
        }
    }
    // Flush a stateful charset (ISO-2022-JP) back to its initial state.
    if (ok && iconv(cd, nullptr, nullptr, &o, &outLeft) == static_cast<size_t>(-1)) ok = false;
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// Mail labelled Latin-1 is nearly always written in Windows-1252, which differs only in the
// range of C1 controls where it has the quotes and dashes the writer meant.
std::optional<std::string> toUtf8(const std::string& charset, const std::string& bytes) {
    if (equalNoCase(charset, "ISO-8859-1") || equalNoCase(charset, "ISO_8859-1") ||
        equalNoCase(charset, "LATIN1") || equalNoCase(charset, "US-ASCII")) {
        if (auto out = convertWith("WINDOWS-1252", bytes)) return out;
    }
    return convertWith(charset, bytes);
}

// C0 controls, DEL and the C1 controls (U+0080..U+009F, C2 80..C2 9F in UTF-8) become blanks.
void appendShown(std::string& out, const std::string& utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            out += ' ';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::string decodeHeaderWords(std::string_view text) {
    if (text.find("=?") == std::string_view::npos) return std::string(text);

    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = text.find("=?", pos);
        if (start == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        // A run of encoded words separated only by blanks.
        std::vector<EncodedWord> run;
        for (size_t at = start;;) {
            auto word = parseWord(text, at);
            if (!word) break;
            size_t next = word->end;
            run.push_back(std::move(*word));
            while (next < text.size() && isBlank(text[next]))
                ++next;
            if (next == run.back().end || next >= text.size()) break;
            at = next;
        }
        out.append(text.substr(pos, start - pos));
        if (run.empty()) {
            out.append("=?");
            pos = start + 2;
            continue;
        }

        // Neighbours in one charset are converted together, since a mailer may split a character
        // between them. A word that does not convert stays as written, with the blanks around it.
        struct Piece {
            size_t first, last; // words of the run
            std::optional<std::string> utf8;
        };
        std::vector<Piece> pieces;
        for (size_t i = 0; i < run.size();) {
            size_t j = i;
            std::string joined;
            while (j < run.size() && equalNoCase(run[j].charset, run[i].charset))
                joined += run[j++].bytes;
            if (auto utf8 = toUtf8(run[i].charset, joined)) {
                pieces.push_back({i, j - 1, std::move(utf8)});
            } else {
                for (size_t k = i; k < j; ++k)
                    pieces.push_back({k, k, toUtf8(run[k].charset, run[k].bytes)});
            }
            i = j;
        }
        for (size_t p = 0; p < pieces.size(); ++p) {
            const Piece& piece = pieces[p];
            if (p > 0 && (!piece.utf8 || !pieces[p - 1].utf8)) {
                size_t gap = run[piece.first - 1].end;
                out.append(text.substr(gap, run[piece.first].start - gap));
            }
            if (piece.utf8) {
                appendShown(out, *piece.utf8);
            } else {
                const EncodedWord& w = run[piece.first];
                out.append(text.substr(w.start, w.end - w.start));
            }
        }
        pos = run.back().end;
    }
    return out;
}
