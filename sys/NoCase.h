// Finding and comparing text without regard to the case of ASCII letters: one key in one text,
// one key over much text (message bodies, sixteen bytes at a time, looking for its two rarest
// bytes), and two texts compared whole.
#pragma once

#include <string>
#include <string_view>

// Position of the first occurrence of 'key' in 'text', ignoring the case of A-Z; npos when there
// is none. An empty key never matches.
std::string_view::size_type findNoCase(std::string_view text, std::string_view key);

// Whether the two texts are equal but for the case of A-Z.
bool equalNoCase(std::string_view a, std::string_view b);

// findNoCase for one key searched over much text. Same answers as findNoCase.
class NoCaseFinder {
  public:
    explicit NoCaseFinder(std::string_view key);

    // Position of the first occurrence of the key in 'text' at or after 'from', ignoring the
    // case of A-Z; npos when there is none. An empty key never matches.
    std::string_view::size_type find(std::string_view text,
                                     std::string_view::size_type from = 0) const;
    size_t size() const { return key_.size(); }

  private:
    bool matchesAt(const char* p) const;
    std::string key_; // A-Z folded to capitals
    // The places in the key of its two rarest bytes in mail text, the ones a scan looks for.
    size_t rare1_ = 0, rare2_ = 0;
};
