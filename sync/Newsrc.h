// The .newsrc file of newsreaders (slrn, tin): the groups, whether each is subscribed, and the
// article numbers already read ("comp.lang.c: 1-345,350"). Lines it does not understand are
// kept as they are, so a file brought from another reader survives a rewrite.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A set of article numbers kept as sorted, disjoint, non-adjacent ranges.
class ArticleRanges {
  public:
    // Adds lo..hi (both included); lo > hi adds nothing.
    void add(uint64_t lo, uint64_t hi);
    bool contains(uint64_t n) const;
    bool empty() const { return ranges_.empty(); }
    // The numbers of lo..hi not in the set, in order, at most 'limit' of them.
    std::vector<uint64_t> missing(uint64_t lo, uint64_t hi, size_t limit) const;
    // "1-345,350"; empty for an empty set.
    std::string text() const;
    const std::vector<std::pair<uint64_t, uint64_t>>& ranges() const { return ranges_; }

  private:
    std::vector<std::pair<uint64_t, uint64_t>> ranges_;
};

struct NewsrcLine {
    // A group line has a name; any other line is kept in 'raw' and written back unchanged.
    std::string group;
    bool subscribed = false;
    ArticleRanges read;
    std::string raw;
    bool isGroup() const { return !group.empty(); }
};

class Newsrc {
  public:
    // Never fails: every line is either a group line or kept as it came. Bad ranges in a group
    // line are passed over; the good ones are taken.
    static Newsrc parse(std::string_view text);
    std::string text() const;

    std::vector<NewsrcLine>& lines() { return lines_; }
    const std::vector<NewsrcLine>& lines() const { return lines_; }
    // The line of a group, or null.
    NewsrcLine* find(std::string_view group);

  private:
    std::vector<NewsrcLine> lines_;
};
