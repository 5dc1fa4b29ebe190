#include "sync/Newsrc.h"

#include <algorithm>
#include <limits>

void ArticleRanges::add(uint64_t lo, uint64_t hi) {
    if (lo > hi) return;
    // Find the first range that may touch lo..hi, merge everything that touches it.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), lo,
                               [](const std::pair<uint64_t, uint64_t>& r, uint64_t v) {
                                   return r.second < v && r.second + 1 < v;
                               });
    auto end = it;
    while (end != ranges_.end() &&
           (hi == std::numeric_limits<uint64_t>::max() || end->first <= hi + 1)) {
        lo = std::min(lo, end->first);
        hi = std::max(hi, end->second);
        ++end;
    }
    it = ranges_.erase(it, end);
    ranges_.insert(it, {lo, hi});
}

bool ArticleRanges::contains(uint64_t n) const {
    auto it = std::lower_bound(
        ranges_.begin(), ranges_.end(), n,
        [](const std::pair<uint64_t, uint64_t>& r, uint64_t v) { return r.second < v; });
    return it != ranges_.end() && it->first <= n;
}

std::vector<uint64_t> ArticleRanges::missing(uint64_t lo, uint64_t hi, size_t limit) const {
    std::vector<uint64_t> out;
    uint64_t n = lo;
    auto it = ranges_.begin();
    while (n <= hi && out.size() < limit) {
        while (it != ranges_.end() && it->second < n)
            ++it;
        if (it != ranges_.end() && it->first <= n) {
            if (it->second >= hi) break;
            n = it->second + 1;
            continue;
        }
        out.push_back(n);
        if (n == hi) break;
        ++n;
    }
    return out;
}

std::string ArticleRanges::text() const {
    std::string out;
    for (const auto& [lo, hi] : ranges_) {
        if (!out.empty()) out += ',';
        out += std::to_string(lo);
        if (hi != lo) out += '-' + std::to_string(hi);
    }
    return out;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A decimal number at 'p'; false when there is none or it does not fit.
bool readNumber(std::string_view s, size_t& p, uint64_t& value) {
    size_t start = p;
    value = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        uint64_t digit = static_cast<uint64_t>(s[p] - '0');
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
        ++p;
    }
    return p > start;
}

void parseRanges(std::string_view s, ArticleRanges& read) {
    size_t p = 0;
    while (p < s.size()) {
        size_t end = s.find(',', p);
        if (end == std::string_view::npos) end = s.size();
        std::string_view item = s.substr(p, end - p);
        while (!item.empty() && isBlank(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && isBlank(item.back()))
            item.remove_suffix(1);
        size_t q = 0;
        uint64_t lo = 0, hi = 0;
        if (readNumber(item, q, lo)) {
            hi = lo;
            bool good = q == item.size();
            if (!good && item[q] == '-') {
                ++q;
                good = readNumber(item, q, hi) && q == item.size();
            }
            if (good) read.add(lo, hi);
        }
        p = end + 1;
    }
}

} // namespace

Newsrc Newsrc::parse(std::string_view text) {
    Newsrc out;
    size_t p = 0;
    while (p < text.size()) {
        size_t end = text.find('\n', p);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(p, end - p);
        p = end + 1;

        NewsrcLine entry;
        size_t mark = line.find_first_of(":!");
        std::string_view name = mark == std::string_view::npos ? line : line.substr(0, mark);
        bool goodName = mark != std::string_view::npos && mark > 0 &&
                        std::none_of(name.begin(), name.end(),
                                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
        if (goodName) {
            entry.group = std::string(name);
            entry.subscribed = line[mark] == ':';
            parseRanges(line.substr(mark + 1), entry.read);
        } else {
            entry.raw = std::string(line);
        }
        out.lines_.push_back(std::move(entry));
    }
    return out;
}

std::string Newsrc::text() const {
    std::string out;
    for (const NewsrcLine& line : lines_) {
        if (line.isGroup()) {
            out += line.group;
            out += line.subscribed ? ':' : '!';
            std::string ranges = line.read.text();
            if (!ranges.empty()) out += ' ' + ranges;
        } else {
            out += line.raw;
        }
        out += '\n';
    }
    return out;
}

NewsrcLine* Newsrc::find(std::string_view group) {
    for (NewsrcLine& line : lines_)
        if (line.group == group) return &line;
    return nullptr;
}
