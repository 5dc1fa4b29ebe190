#include "reading/BodySearch.h"

#include "store/AreaList.h"
#include "sys/NoCase.h"
#include "ui/MsgBox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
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

TBodySearch::TBodySearch(const TSearchKeys& keys) {
    size_t i = 0;
    while (i < keys.size()) {
        size_t end = i;
        while (end < keys.size() && !keys[end].empty())
            ++end;
        // A group without words never matches a body.
        if (end > i) {
            Group g{
                NoCaseFinder(keys[i]),
                {keys.begin() + static_cast<long>(i) + 1, keys.begin() + static_cast<long>(end)}};
            lookahead_ = std::max(lookahead_, g.rest.empty() ? keys[i].size()
                                                             : std::max(keys[i].size(), hitSpan));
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

int TBodySearch::matches(TIndexEntry& entry, int fd, const std::string& path, char* buffer,
                         size_t bufferSize) const {
    entry.matchCount = 0;
    if (groups_.empty() || bufferSize <= lookahead_) return 0;
    const int64_t end = entry.offset + std::max<int64_t>(entry.lengthValue(), 0);
    int64_t windowStart = entry.offset;
    bool inBody = false;
    bool newlineBefore = false; // the header scan's last byte was a line feed
    int64_t pos = entry.offset; // the first place not yet looked at
    while (pos < end) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(end - pos, bufferSize));
        ssize_t got = readAt(fd, buffer, want, pos);
        if (got < 0) {
            int err = errno;
            messageBox(mfError | mfOKButton, "Couldn't read %s\n%s", path.c_str(),
                       std::strerror(err));
            return 0;
        }
        windowStart = pos;
        const std::string_view text(buffer, static_cast<size_t>(got));
        const bool last = static_cast<size_t>(got) < want || windowStart + got >= end;
        size_t from = 0;
        if (!inBody) {
            // The header ends at the first empty line.
            size_t i = 0;
            if (newlineBefore && !text.empty() && text[0] == '\n') {
                inBody = true;
                from = 1;
            } else {
                size_t nl = text.find("\n\n");
                if (nl != std::string_view::npos) {
                    inBody = true;
                    from = nl + 2;
                }
                i = text.size();
            }
            if (!inBody) {
                if (last) return 0;
                newlineBefore = i > 0 && text[i - 1] == '\n';
                pos = windowStart + got;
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

int bodyMatches(TIndexEntry& entry, char* buffer, size_t bufferSize, int fd,
                const std::string& path, const TSearchKeys& keys) {
    return TBodySearch(keys).matches(entry, fd, path, buffer, bufferSize);
}
