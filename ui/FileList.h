// TFileList: the file dialog's list of the files of a directory that match a wildcard, followed
// by its subdirectories; tells its owner which entry has the focus and which one was chosen.
#pragma once

#include "ui/ListViewer.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Broadcasts of a file list to its owner; infoPtr points to the TSearchRec concerned (an entry
// with an empty name when the list is empty).
constexpr uint16_t cmFileFocused = 80;
constexpr uint16_t cmFileDoubleClicked = 81;

// One entry of a directory.
struct TSearchRec {
    bool directory = false;
    int64_t size = 0;
    time_t time = 0;
    std::string name;
};

// True when 'pattern' has a '*' or '?'.
bool isWild(std::string_view pattern);
// Matches a DOS-style wildcard ('*' any run of characters, '?' one character) ignoring letter
// case; a pattern ending in ".*" also matches the name without an extension, so "*.*" matches
// every name.
bool wildcardMatch(std::string_view pattern, std::string_view name);

class TFileList : public TListViewer {
  public:
    // A list of two columns; 'aScrollBar' (usually horizontal) moves through the entries.
    TFileList(const TRect& bounds, TScrollBar* aScrollBar);

    void focusItem(int item) override;
    // The entry's name; a directory ends in '/'.
    std::string getText(int item, int maxLen) override;
    // Typing letters focuses the first entry that starts with them (Backspace takes one back).
    void handleEvent(TEvent& event) override;
    void selectItem(int item) override;
    // Reads directory 'dir' (absolute): the files that match 'wildCard' sorted by name
    // ignoring case, then the subdirectories, ".." last. Names that start with '.' are left
    // out. An unreadable directory gives a list with only "..".
    void readDirectory(const std::string& dir, const std::string& wildCard);

    const std::vector<TSearchRec>& list() const { return entries; }

  private:
    bool search(const std::string& prefix);

    std::vector<TSearchRec> entries;
    std::string searchText;
    TSearchRec noFile;
};
