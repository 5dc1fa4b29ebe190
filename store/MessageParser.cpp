#include "store/MessageParser.h"

#include "store/AreaList.h"
#include "store/FileScanner.h"

#include <charconv>
#include <cstring>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {
// Header lines are seen through a 256-byte line buffer: at most 255 bytes at a time.
constexpr size_t linePiece = 255;
constexpr int maxThreadMarks = 10;
constexpr char mmdfDelimiter[] = "\x01\x01\x01\x01";
constexpr int64_t largestLength = 9999999999; // what ten decimal digits hold

// The decimal length of an rnews separator: blanks skipped, then digits. None when the text holds
// no number or a negative one: the message cannot be delimited then. Extra text after the digits
// is ignored; a number too large for the file is cut at the file's end later.
bool rnewsLength(std::string_view text, int64_t& length) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+') ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value > largestLength ? value : value * 10 + (text[i] - '0');
    length = value;
    return true;
}

// Fills the header fields of 'm' from its header lines; each field takes its first line.
struct Header {
    TMessageFields& m;

    // Whether the line may fill a field still empty: only those are copied.
    bool wants(std::string_view line) const {
        switch (line[0]) {
        case 'D':
            return m.date.empty() && line.starts_with("Date:");
        case 'F':
            return m.from.empty() && line.starts_with("From:");
        case 'S':
            return m.subject.empty() && line.starts_with("Subject:");
        case 'L':
            return m.lines.empty() && line.starts_with("Lines:");
        case 'R':
            return m.references == 0 && line.starts_with("References:");
        default:
            return false;
        }
    }

    void take(char* line, size_t n) {
        auto fill = [&](std::string& field, std::string_view name) {
            if (!field.empty()) return;
            if (auto v = headerValue(line, n, name)) field.assign(*v);
        };
        switch (line[0]) {
        case 'D':
            fill(m.date, "Date:");
            break;
        case 'F':
            fill(m.from, "From:");
            break;
        case 'S':
            fill(m.subject, "Subject:");
            break;
        case 'L':
            fill(m.lines, "Lines:");
            break;
        case 'R':
            if (m.references == 0) {
                if (auto v = headerValue(line, n, "References:")) {
                    for (char c : *v)
                        if (c == '<' && ++m.references == maxThreadMarks) break;
                }
            }
            break;
        default:
            break;
        }
    }
};

// Takes the header lines at the start of p[0, n) that end inside it and are no longer than a
// piece, up to and with the empty line that ends the header; the bytes they take. 'ended' tells
// whether that empty line was among them. Newlines are found 64 bytes at a time.
size_t takeShortLines(const char* p, size_t n, Header& h, bool& ended) {
    char line[linePiece + 1];
    size_t start = 0, i = 0;
    // The line p[start, end]; false when it ends the header.
    auto take = [&](size_t end) {
        const size_t length = end + 1 - start;
        if (length == 1) return false;
        if (h.wants(std::string_view(p + start, length))) {
            size_t k = 0;
#ifdef __SSE2__
            // Lines are short: a plain loop starts faster than a block copy.
            for (; k + 16 <= length; k += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + start + k)));
#endif
            std::memcpy(line + k, p + start + k, length - k);
            h.take(line, length);
        }
        start = end + 1;
        return true;
    };
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    auto newlines = [&](size_t at) {
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), newline))));
    };
    for (; i + 64 <= n; i += 64) {
        _mm_prefetch(p + i + 2048, _MM_HINT_T0); // the bytes come from memory, not the cache
        uint64_t mask =
            newlines(i) | newlines(i + 16) << 16 | newlines(i + 32) << 32 | newlines(i + 48) << 48;
        while (mask != 0) {
            const size_t end = i + static_cast<size_t>(__builtin_ctzll(mask));
            if (end + 1 - start > linePiece) return start;
            if (!take(end)) {
                ended = true;
                return end + 1;
            }
            mask &= mask - 1;
        }
        if (i + 64 - start > linePiece) return start; // a line longer than a piece
    }
#endif
    while (i < n) {
        const void* nl = std::memchr(p + i, '\n', n - i);
        if (!nl) break;
        const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - p);
        if (end + 1 - start > linePiece) return start;
        if (!take(end)) {
            ended = true;
            return end + 1;
        }
        i = start;
    }
    return start;
}

// Reads the header from the current position up to its empty line, not beyond 'limit' (-1: the
// end of the file). False when the header is not ended by then; the fields found so far are
// filled. Lines are looked at in the scanner's buffer, the ordinary ones many at a time; only
// those that may fill a field are copied (headerValue changes them).
bool readHeader(TFileScanner& in, Header& h, int64_t limit) {
    char line[linePiece + 1];
    const bool peek = in.capacity() >= linePiece;
    for (;;) {
        if (peek) {
            std::string_view run = in.buffered(linePiece);
            if (limit >= 0) {
                const int64_t left = limit - in.tell();
                if (left < static_cast<int64_t>(run.size()))
                    run = run.substr(0, static_cast<size_t>(left > 0 ? left : 0));
            }
            bool ended = false;
            in.advance(takeShortLines(run.data(), run.size(), h, ended));
            if (ended) return true;
        }
        // The line that ordinary lines stopped at: too long, unended or cut by the limit.
        size_t room = linePiece;
        if (limit >= 0) {
            int64_t left = limit - in.tell();
            if (left <= 0) return false;
            if (left < static_cast<int64_t>(room)) room = static_cast<size_t>(left);
        }
        size_t n;
        char last;
        bool copied = true;
        if (peek) {
            std::string_view text = in.peekLine(room);
            n = text.size();
            if (n == 0) return false;
            last = text[n - 1];
            copied = h.wants(text);
            if (copied) std::memcpy(line, text.data(), n);
            in.advance(n);
        } else {
            n = in.getLine(line, room);
            if (n == 0) return false;
            last = line[n - 1];
        }
        bool overLong = false;
        if (last != '\n') {
            // Shorter than a piece without a newline: the end of the file or of the message.
            // What the line holds up to there still counts.
            if (n < linePiece) {
                if (copied) h.take(line, n);
                return false;
            }
            line[n - 1] = '\n'; // the value keeps what fits; the rest of the line is passed over
            overLong = true;
        }
        if (copied) h.take(line, n);
        if (overLong) {
            if (!in.skipLine() || (limit >= 0 && in.tell() > limit)) return false;
            continue;
        }
        if (n == 1) return true; // the empty line ends the header
    }
}
} // namespace

std::optional<std::string_view> headerValue(char* line, size_t length, std::string_view name) {
    if (length < name.size() || std::memcmp(line, name.data(), name.size()) != 0)
        return std::nullopt;
    size_t start = name.size();
    // The character after the name is passed over unexamined, unless the line ends there.
    if (start < length && line[start] != '\n' && line[start] != '\0') ++start;
    size_t i = start;
#ifdef __SSE2__
    // Sixteen bytes at a time while none of them is a control character up to CR.
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= length; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, cr), v)) != 0) break;
    }
#endif
    for (; i < length && line[i] != '\n' && line[i] != '\0'; ++i) {
        char& c = line[i];
        if (c == '\t' || c == '\v' || c == '\f' || c == '\r') c = ' ';
    }
    return std::string_view(line + start, i - start);
}

int readMessage(TFileScanner& in, TMessageFields& fields, char kind) {
    int64_t stated = -1; // the length a separator gives; -1 for the kinds that scan for the end
    switch (kind) {
    case 'u': {
        char line[linePiece + 1];
        size_t n = in.getLine(line, linePiece);
        if (n < 8 || std::memcmp(line, "#! rnews", 8) != 0) return 0;
        // A separator longer than a piece is taken whole: the message starts after it.
        if (line[n - 1] != '\n' && !in.skipLine()) return 0;
        std::string_view text(line, n);
        text = text.substr(n > 8 && line[8] != '\n' ? 9 : 8);
        if (size_t nl = text.find('\n'); nl != std::string_view::npos) text = text.substr(0, nl);
        if (!rnewsLength(text, stated)) return 0;
        break;
    }
    case 'm':
        if (!in.startsWith("From ")) return 0;
        in.seek(in.tell() + 5);
        break;
    case 'M':
        // A message begins after its delimiter line of Ctrl-A bytes. The closing delimiter
        // of the previous message, the opening one of this one and empty lines between
        // delimiters are all passed over, so that the offset is at the first header line
        // and a file ending in its closing delimiter ends the area cleanly.
        if (!in.startsWith(mmdfDelimiter)) return 0;
        while (in.startsWith(mmdfDelimiter) || in.startsWith("\n"))
            if (!in.skipLine()) return 0;
        if (in.atEnd()) return 0;
        break;
    case 'b':
    case 'B': {
        unsigned char b[4];
        if (in.read(reinterpret_cast<char*>(b), 4) != 4) return 0;
        stated = (int64_t{b[0]} << 24) | (int64_t{b[1]} << 16) | (int64_t{b[2]} << 8) | b[3];
        break;
    }
    default:
        return 0;
    }

    const int64_t offset = in.tell();
    int64_t end = -1;
    if (stated >= 0) {
        int64_t left = in.size() - offset;
        end = offset + (stated < left ? stated : (left > 0 ? left : 0));
    }
    fields.date.clear();
    fields.from.clear();
    fields.subject.clear();
    fields.lines.clear();
    fields.references = 0;
    Header h{fields};
    if (!readHeader(in, h, end)) {
        // The kinds with a stated length keep their header inside the message; one that
        // holds no empty line (a message that is all header) ends with its length and is
        // kept with the fields found there. The scanning kinds have no end to go by: the
        // message is dropped and the area ends.
        if (end < 0 || in.failed()) return 0;
    }
    if (end < 0) {
        in.findLineStarting(kind == 'm' ? std::string_view("From ") : mmdfDelimiter);
        end = in.tell();
    }
    int64_t length = end - offset;
    if (length > largestLength) return 0;

    fields.offset = offset;
    fields.length = length;
    in.seek(end);
    return 1;
}

int parseMessage(TFileScanner& in, TIndexCollection& entries, char kind) {
    TMessageFields m;
    if (readMessage(in, m, kind) != 1) return 0;
    char lengthText[24];
    auto written = std::to_chars(lengthText, lengthText + sizeof lengthText, m.length);
    auto* entry =
        new TIndexEntry(m.offset, std::string(static_cast<size_t>(m.references), '>'),
                        std::move(m.subject), std::move(m.from), std::move(m.date),
                        std::string_view(lengthText, written.ptr - lengthText), std::move(m.lines));
    if (entries.insert(entry) < 0) {
        delete entry;
        return 0;
    }
    return 1;
}
