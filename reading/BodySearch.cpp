#include "reading/BodySearch.h"

#include "store/AreaList.h"
#include "store/MimeBody.h"
#include "store/PlainBody.h"
#include "sys/NoCase.h"
#include "sys/TextFold.h"
#include "ui/MsgBox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Where the first empty line's "\n\n" starts in 'text'; npos when there is none. A header holds
// a line feed every few dozen bytes, so this looks at sixteen places at once rather than stopping
// at each line feed.
size_t findBlankLine(std::string_view text) {
    const char* s = text.data();
    const size_t n = text.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    for (; i + 17 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, nl), _mm_cmpeq_epi8(b, nl))));
        if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i + 1 < n; ++i)
        if (s[i] == '\n' && s[i + 1] == '\n') return i;
    return std::string_view::npos;
}

// Reads what there is of [pos, pos + size) of the file; -1 on an error. Fewer bytes only at the
// end of the file.
ssize_t readAt(int fd, char* buffer, size_t size, int64_t pos) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(pos + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}
} // namespace

TBodySearch::TBodySearch(const TSearchKeys& keys, bool scanMime) : scanMime_(scanMime) {
    size_t i = 0;
    while (i < keys.size()) {
        size_t end = i;
        while (end < keys.size() && !keys[end].empty())
            ++end;
        // A group without words never matches a body.
        if (end > i) {
            const std::string first = foldText(keys[i]);
            Group g{NoCaseFinder(first), {}, first};
            asciiKeys_ = asciiKeys_ && isAsciiText(first);
            for (size_t k = i + 1; k < end; ++k) {
                g.rest.push_back(foldText(keys[k]));
                asciiKeys_ = asciiKeys_ && isAsciiText(g.rest.back());
            }
            lookahead_ = std::max(lookahead_,
                                  g.rest.empty() ? first.size() : std::max(first.size(), hitSpan));
            groups_.push_back(std::move(g));
        }
        i = end + 1;
    }
}

size_t TBodySearch::firstHit(std::string_view text, size_t from, size_t limit) const {
    size_t best = std::string_view::npos;
    for (const Group& g : groups_) {
        size_t p = from;
        while ((p = g.first.find(text, p)) != std::string_view::npos && p < limit && p < best) {
            // The other words in order, each after the one before, all inside the span.
            const size_t spanEnd = std::min(text.size(), p + hitSpan);
            size_t at = p + g.first.size();
            bool all = true;
            for (const std::string& word : g.rest) {
                size_t f = at <= spanEnd ? findNoCase(text.substr(at, spanEnd - at), word)
                                         : std::string_view::npos;
                if (f == std::string_view::npos) {
                    all = false;
                    break;
                }
                at += f + word.size();
            }
            if (all) {
                best = p;
                break;
            }
            ++p;
        }
    }
    return best;
}

int TBodySearch::matches(TIndexEntry& entry, int fd, const std::string& path,
                         TReadAhead& buffer) const {
    entry.matchCount = 0;
    if (groups_.empty() || buffer.capacity <= lookahead_) return 0;
    const int64_t end = entry.offset + std::max<int64_t>(entry.lengthValue(), 0);
    int64_t windowStart = entry.offset;
    bool inBody = false;
    bool newlineBefore = false; // the header scan's last byte was a line feed
    std::string header;
    int64_t pos = entry.offset; // the first place not yet looked at
    while (pos < end) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(end - pos, buffer.capacity));
        if (!buffer.holds(pos, want)) {
            // A whole buffer, so that the messages after this one come with it.
            const ssize_t got = readAt(fd, buffer.data, buffer.capacity, pos);
            if (got < 0) {
                int err = errno;
                buffer.size = 0;
                messageBox(mfError | mfOKButton, "Couldn't read %s\n%s", path.c_str(),
                           std::strerror(err));
                return 0;
            }
            buffer.pos = pos;
            buffer.size = static_cast<size_t>(got);
        }
        const size_t got = std::min(want, buffer.size - static_cast<size_t>(pos - buffer.pos));
        windowStart = pos;
        const std::string_view text(buffer.data + (pos - buffer.pos), got);
        const bool last = got < want || windowStart + static_cast<int64_t>(got) >= end;
        size_t from = 0;
        if (!inBody) {
            // The header ends at the first empty line.
            size_t i = 0;
            if (newlineBefore && !text.empty() && text[0] == '\n') {
                inBody = true;
                from = 1;
            } else {
                size_t nl = findBlankLine(text);
                if (nl != std::string_view::npos) {
                    inBody = true;
                    from = nl + 2;
                }
                i = text.size();
            }
            // A header that ends in the first window (nearly all) is looked at where it is.
            std::string_view wholeHeader = text.substr(0, from);
            if (!inBody || !header.empty()) {
                header.append(text.substr(0, inBody ? from : text.size()));
                wholeHeader = header;
            }
            if (inBody && (!asciiKeys_ || !bodyStoredAsShown(wholeHeader)))
                return matchesShown(entry, fd, path, windowStart + static_cast<int64_t>(from),
                                    end - entry.offset, buffer);
            if (!inBody) {
                if (last) return 0;
                newlineBefore = i > 0 && text[i - 1] == '\n';
                pos = windowStart + static_cast<int64_t>(got);
                continue;
            }
        }
        // Places whose whole span lies in this window are decided here; the rest start the next
        // window, so no place is looked at twice.
        const size_t limit = last ? text.size() : text.size() - lookahead_ + 1;
        size_t hit = firstHit(text, from, limit);
        if (hit != std::string_view::npos) {
            entry.matchPos = windowStart + static_cast<int64_t>(hit);
            entry.matchCount = 1;
            return 1;
        }
        if (last) return 0;
        pos = windowStart + static_cast<int64_t>(std::max(limit, from));
    }
    return 0;
}

namespace {
// Where the 'n'th UTF-8 character after 'from' starts (the text's end when it has fewer).
size_t afterChars(std::string_view text, size_t from, size_t n) {
    size_t i = from;
    while (i < text.size() && n > 0) {
        ++i;
        while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80)
            ++i;
        --n;
    }
    return i;
}
} // namespace

size_t TBodySearch::firstFoldedHit(std::string_view folded) const {
    size_t best = std::string_view::npos;
    for (const Group& g : groups_) {
        size_t p = 0;
        // Folded text holds no capitals A-Z, so the search that ignores their case finds what an
        // exact one would.
        while ((p = g.first.find(folded, p)) != std::string_view::npos && p < best) {
            const size_t spanEnd = afterChars(folded, p, hitSpan);
            size_t at = p + g.foldedFirst.size();
            bool all = true;
            for (const std::string& word : g.rest) {
                const size_t f = at <= spanEnd ? folded.substr(0, spanEnd).find(word, at)
                                               : std::string_view::npos;
                if (f == std::string_view::npos) {
                    all = false;
                    break;
                }
                at = f + word.size();
            }
            if (all) {
                best = p;
                break;
            }
            ++p;
        }
    }
    return best;
}

size_t TBodySearch::firstShownHit(std::string_view text) const {
    // ASCII text folds to itself but for the case of A-Z, which the stored-byte search ignores.
    if (isAsciiText(text)) return firstHit(text, 0, text.size());
    // Folding keeps the line ends, and nothing joins across one: the lines fold as one text.
    folded_.clear();
    appendFolded(folded_, text);
    return firstFoldedHit(folded_);
}

int TBodySearch::matchesShown(TIndexEntry& entry, int fd, const std::string& path, int64_t bodyPos,
                              int64_t length, TReadAhead& buffer) const {
    if (scanMime_ && length <= static_cast<int64_t>(buffer.capacity)) {
        if (!buffer.holds(entry.offset, static_cast<size_t>(length))) {
            const ssize_t got = readAt(fd, buffer.data, buffer.capacity, entry.offset);
            if (got < 0) {
                int err = errno;
                buffer.size = 0;
                messageBox(mfError | mfOKButton, "Couldn't read %s\n%s", path.c_str(),
                           std::strerror(err));
                return 0;
            }
            buffer.pos = entry.offset;
            buffer.size = static_cast<size_t>(got);
        }
        const size_t from = static_cast<size_t>(entry.offset - buffer.pos);
        const std::string_view message(buffer.data + from,
                                       std::min(static_cast<size_t>(length), buffer.size - from));
        if (scan_.scan(message, shown_, static_cast<size_t>(bodyPos - entry.offset))) {
            if (firstShownHit(shown_) == std::string_view::npos) return 0;
            entry.matchCount = 1;
            entry.matchPos = -1;
            return 1;
        }
    }
    std::string message(static_cast<size_t>(length), '\0');
    const ssize_t got = readAt(fd, message.data(), message.size(), entry.offset);
    if (got < 0) {
        int err = errno;
        messageBox(mfError | mfOKButton, "Couldn't read %s\n%s", path.c_str(), std::strerror(err));
        return 0;
    }
    message.resize(static_cast<size_t>(got));
    const MimeBody body = decodeMimeBody(message);
    // The folded text line by line, with where each line is stored when the body is not MIME.
    std::string folded;
    std::vector<std::pair<size_t, int64_t>> lineStarts;
    if (body.mime) {
        for (const std::string& line : body.lines) {
            folded += foldText(line);
            folded += '\n';
        }
    } else {
        const std::string_view stored = std::string_view(message).substr(
            std::min(message.size(), static_cast<size_t>(bodyPos - entry.offset)));
        size_t at = 0;
        while (at < stored.size()) {
            const size_t eol = std::min(stored.find('\n', at), stored.size());
            lineStarts.emplace_back(folded.size(), bodyPos + static_cast<int64_t>(at));
            folded += foldText(stored.substr(at, eol - at));
            folded += '\n';
            at = eol + 1;
        }
    }
    const size_t hit = firstFoldedHit(folded);
    if (hit == std::string_view::npos) return 0;
    entry.matchCount = 1;
    entry.matchPos = -1;
    if (!body.mime) {
        auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), hit,
                                     [](size_t h, const auto& s) { return h < s.first; });
        if (line != lineStarts.begin()) entry.matchPos = std::prev(line)->second;
    }
    return 1;
}

int bodyMatches(TIndexEntry& entry, char* buffer, size_t bufferSize, int fd,
                const std::string& path, const TSearchKeys& keys) {
    TReadAhead ahead{buffer, bufferSize};
    return TBodySearch(keys).matches(entry, fd, path, ahead);
}
