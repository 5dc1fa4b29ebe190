// The text-key search of message bodies: a hit is an occurrence of the first word of a group
// after the header, followed in order by the group's other words within the 50 characters that
// start with it. The whole body is searched, window by window through one small buffer.
#pragma once

#include "reading/SearchKeys.h"
#include "sys/NoCase.h"

#include <cstddef>
#include <string>
#include <vector>

struct TIndexEntry;

class TBodySearch {
  public:
    explicit TBodySearch(const TSearchKeys& keys);

    // Searches the body of the entry's message in the open file 'fd' (named 'path' in the
    // message), reading through 'buffer'. Sets the entry's matchCount to 0, and on a hit to 1
    // with matchPos the file position of the hit's first word (the earliest hit in the body).
    // A read error is reported ("Couldn't read %s\n%s") and gives 0.
    int matches(TIndexEntry& entry, int fd, const std::string& path, char* buffer,
                size_t bufferSize) const;

    // How many bytes from the start of a hit must be at hand to decide it.
    size_t lookahead() const { return lookahead_; }

  private:
    struct Group {
        NoCaseFinder first;
        std::vector<std::string> rest;
    };
    // The earliest hit that starts in [from, limit) of 'text'; npos when none.
    size_t firstHit(std::string_view text, size_t from, size_t limit) const;

    std::vector<Group> groups_;
    size_t lookahead_ = 1;
};

// The 50 characters of the rule, counted from the first byte of the group's first word.
constexpr size_t hitSpan = 50;

// The search as one call, for a single message: 'keys' parsed by parseKeys.
int bodyMatches(TIndexEntry& entry, char* buffer, size_t bufferSize, int fd,
                const std::string& path, const TSearchKeys& keys);
