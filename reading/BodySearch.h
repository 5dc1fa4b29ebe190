// The text-key search of message bodies: a hit is an occurrence of the first word of a group
// after the header, followed in order by the group's other words within the 50 characters that
// start with it, letter case ignored in every script. A body stored as it is shown (plain text in
// US-ASCII or UTF-8) is searched in its stored bytes, window by window through one read-ahead
// buffer, while the keys are ASCII; any other body is searched in its text as the reader sees it
// (MIME decoded, converted to UTF-8, folded).
#pragma once

#include "reading/SearchKeys.h"
#include "store/MimeText.h"
#include "sys/NoCase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TIndexEntry;

// A read buffer that keeps the bytes it last read: messages searched in file order are mostly
// found in what an earlier read brought, so that one read serves many small messages.
struct TReadAhead {
    char* data = nullptr;
    size_t capacity = 0;
    int64_t pos = 0; // the file position of data[0]
    size_t size = 0; // bytes of the file held

    // Whether the file's [from, from + n) is held.
    bool holds(int64_t from, size_t n) const {
        return from >= pos && from - pos <= static_cast<int64_t>(size) &&
               n <= size - static_cast<size_t>(from - pos);
    }
};

class TBodySearch {
  public:
    // 'scanMime' false takes every MIME body through the whole decode, which the scan of its
    // structure (MimeTextScan) must agree with.
    explicit TBodySearch(const TSearchKeys& keys, bool scanMime = true);

    // Searches the body of the entry's message in the open file 'fd' (named 'path' in the
    // message), reading through 'buffer', which reads ahead and may already hold the message.
    // Sets the entry's matchCount to 0, and on a hit to 1 with matchPos the file position of the
    // hit's first word (the earliest hit in the body); of the start of its line for a hit in
    // folded text, and -1 for one in decoded MIME text. A read error is reported ("Couldn't read
    // %s\n%s") and gives 0.
    int matches(TIndexEntry& entry, int fd, const std::string& path, TReadAhead& buffer) const;

    // How many bytes from the start of a hit must be at hand to decide it.
    size_t lookahead() const { return lookahead_; }

  private:
    struct Group {
        NoCaseFinder first;            // the first word folded
        std::vector<std::string> rest; // the other words folded
        std::string foldedFirst;
    };
    // The earliest hit that starts in [from, limit) of stored 'text'; npos when none.
    size_t firstHit(std::string_view text, size_t from, size_t limit) const;
    // The earliest hit in folded text; npos when none.
    size_t firstFoldedHit(std::string_view folded) const;
    // The search of the whole body as the reader sees it; 'bodyPos' is where it is stored,
    // 'length' the message's length. A message that fits in the buffer is scanned there; others
    // are read and decoded whole.
    int matchesShown(TIndexEntry& entry, int fd, const std::string& path, int64_t bodyPos,
                     int64_t length, TReadAhead& buffer) const;
    // The earliest hit in the text of a MIME body (its lines, each ended by a line feed).
    size_t firstShownHit(std::string_view text) const;

    std::vector<Group> groups_;
    size_t lookahead_ = 1;
    bool asciiKeys_ = true; // every word folds to ASCII: plain bodies take the fast path
    bool scanMime_ = true;
    // Kept from one message to the next, so that a search allocates once: their size is bound
    // by the buffer's, as only a message held in the buffer is scanned.
    mutable MimeTextScan scan_;
    mutable std::string shown_, folded_;
};

// The 50 characters of the rule, counted from the first byte of the group's first word.
constexpr size_t hitSpan = 50;

// The search as one call, for a single message: 'keys' parsed by parseKeys.
int bodyMatches(TIndexEntry& entry, char* buffer, size_t bufferSize, int fd,
                const std::string& path, const TSearchKeys& keys);
