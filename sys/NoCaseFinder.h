// NoCaseFinder: findNoCase for one key searched over much text (message bodies), sixteen bytes
// at a time where the processor allows. Same answers as findNoCase.
#pragma once

#include <string>
#include <string_view>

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
};
