// The test of one message against the keys of the search record: author keys, then subject
// keys, then text keys in the body or the subject. No screen of its own: searchMessages shows
// the dialog, the status window and the matches.
#pragma once

#include "reading/BodySearch.h"
#include "reading/SearchDialog.h"
#include "reading/SearchKeys.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TIndexEntry;
class TMsgCollection;

class TMessageSearch {
  public:
    // Parses each field that is not empty (parseKeys reports a field without any group).
    explicit TMessageSearch(const TSearchRecord& record);
    ~TMessageSearch();
    TMessageSearch(const TMessageSearch&) = delete;
    TMessageSearch& operator=(const TMessageSearch&) = delete;

    bool hasTextKeys() const { return text_.has_value(); }
    // Opens the message file and gets the read buffer for the text keys; false after
    // reporting why ("Couldn't read %s\n%s", "Not enough memory to search message").
    bool open(const std::string& msgPath);

    // Whether the message matches; a body hit also sets its matchCount and matchPos.
    bool matches(TIndexEntry& entry);

    // matches() for every message of the list, taken in the order they are stored so that the
    // file is read front to back; 'tick' is called after every 'tickEvery' messages. Whether
    // each entry matched, in list order.
    std::vector<bool> matchAll(TMsgCollection& list, int tickEvery = 0,
                               const std::function<void()>& tick = nullptr);

  private:
    std::optional<TSearchKeys> text_, subject_, author_;
    std::optional<TBodySearch> body_;
    std::string path_;
    int fd_ = -1;
    std::unique_ptr<char[]> storage_;
    TReadAhead buffer_;
};
