/*
 * Reads a directory into 'entries': matching files, then subdirectories, then "..". The entries
 * are drawn in two columns. The list broadcasts cmFileFocused on each focus change and
 * cmFileDoubleClicked on selection; both carry pointers into 'entries', which stay valid only
 * until the next readDirectory(). Printable keys drive an incremental search on name prefixes,
 * comparing with ASCII letters folded to lower case.
 */
#include "ui/FileList.h"

#include "sys/TextCut.h"
#include "ui/Group.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace {
char32_t foldCase(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The characters of a text, letters folded to lower case (ASCII letters only, as DOS did).
std::u32string folded(std::string_view text) {
    std::u32string out;
    decodeText(text, [&](char32_t c, int) { out.push_back(foldCase(c)); });
    return out;
}

// Iterative glob that backtracks only to the most recent '*': on a mismatch, that star takes one
// more character. Example: "a*c" against "abbc" matches 'a', then the star takes "bb" before 'c'
// matches. Trailing stars match the empty rest.
bool globMatch(const std::u32string& p, const std::u32string& s) {
    size_t pi = 0, si = 0;
    size_t starP = std::u32string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starS = si;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

// Byte order of names with letter case ignored; equal names then in plain byte order.
bool nameLess(const std::string& a, const std::string& b) {
    std::u32string fa = folded(a), fb = folded(b);
    // Byte order breaks ties, so "Readme" and "README" always sort the same way.
    if (fa != fb) return fa < fb;
    return a < b;
}

bool startsWithFolded(const std::string& name, const std::string& prefix) {
    std::u32string n = folded(name), p = folded(prefix);
    // A name shorter than the prefix compares unequal, so it never matches.
    return n.compare(0, p.size(), p) == 0;
}

// Drops the last character of a text.
void popChar(std::string& s) {
    // Keeps the start offset of the last decoded character, so the resize removes all of its
    // bytes. An empty text stays empty.
    size_t last = 0;
    size_t pos = 0;
    decodeText(s, [&](char32_t, int len) {
        last = pos;
        pos += static_cast<size_t>(len);
    });
    s.resize(last);
}
} // namespace

bool isWild(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    std::u32string n = folded(name);
    if (globMatch(folded(pattern), n)) return true;
    // Example: "*.*" against "Makefile" fails, since there is no dot, but the retry with "*"
    // matches. "*.txt" against "notes" fails both times.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return globMatch(folded(pattern.substr(0, pattern.size() - 2)), n);
    return false;
}

TFileList::TFileList(const TRect& bounds, TScrollBar* aScrollBar)
    : TListViewer(bounds, 2, nullptr, aScrollBar) {}

void TFileList::focusItem(int item) {
    TListViewer::focusItem(item);
    if (item >= 0 && item < static_cast<int>(entries.size()))
        message(owner, evBroadcast, cmFileFocused, &entries[item]);
}

std::string TFileList::getText(int item, int maxLen) {
    if (item < 0 || item >= static_cast<int>(entries.size())) return {};
    const TSearchRec& e = entries[item];
    return std::string(firstChars(e.directory ? e.name + "/" : e.name, maxLen));
}

void TFileList::selectItem(int item) {
    if (item >= 0 && item < static_cast<int>(entries.size()))
        message(owner, evBroadcast, cmFileDoubleClicked, &entries[item]);
}

// Scans in list order, so a file wins over a directory with the same prefix.
bool TFileList::search(const std::string& prefix) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (startsWithFolded(entries[i].name, prefix)) {
            focusItem(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void TFileList::handleEvent(TEvent& event) {
    if (event.what == evKeyDown && (state & sfSelected)) {
        const auto& key = event.keyDown;
        std::string typed;
        // Text with no character code (input beyond ASCII), printable ASCII without Ctrl or Alt,
        // and a space only once a search has started.
        if (key.charScan.charCode == 0 && key.textLength > 0)
            typed.assign(key.text, key.textLength);
        else if (key.charScan.charCode > ' ' && key.charScan.charCode < 0x7F &&
                 !(key.controlKeyState & (kbCtrlShift | kbAltShift)))
            typed.assign(1, static_cast<char>(key.charScan.charCode));
        else if (key.charScan.charCode == ' ' && !searchText.empty())
            typed = " ";
        if (!typed.empty()) {
            // The search text grows only when some entry matches. A character that matches nothing
            // is still consumed.
            if (search(searchText + typed)) searchText += typed;
            clearEvent(event);
            return;
        }
        // Backspace drops one character and refocuses on the shorter prefix. An emptied prefix
        // leaves the focus where it is.
        if (key.keyCode == kbBack && !searchText.empty()) {
            popChar(searchText);
            if (!searchText.empty()) search(searchText);
            clearEvent(event);
            return;
        }
        // Any other key or mouse use ends the search before the base viewer handles the event.
        searchText.clear();
    } else if (event.what & (evMouseDown | evMouseWheel)) {
        searchText.clear();
    }
    TListViewer::handleEvent(event);
}

void TFileList::readDirectory(const std::string& dir, const std::string& wildCard) {
    std::vector<TSearchRec> files, dirs;
    std::string base = dir.empty() || dir.back() != '/' ? dir + "/" : dir;
    if (DIR* d = opendir(base.c_str())) {
        while (dirent* de = readdir(d)) {
            std::string name = de->d_name;
            // This also skips "." and "..". The way up is added separately below.
            if (name.empty() || name[0] == '.') continue;
            std::string path = base + name;
            struct stat st {};
            bool isDir = false;
            // For a broken link stat fails and lstat fills 'st' from the link itself, so the link
            // is listed as a file with the link's size and time.
            if (stat(path.c_str(), &st) == 0) {
                isDir = S_ISDIR(st.st_mode);
            } else if (lstat(path.c_str(), &st) != 0) {
                continue; // gone while we read
            }
            // A broken symbolic link is listed as a file: the user sees what is there.
            TSearchRec rec;
            rec.directory = isDir;
            rec.size = isDir ? 0 : static_cast<int64_t>(st.st_size);
            rec.time = st.st_mtime;
            rec.name = std::move(name);
            // Directories are listed whatever the wildcard is.
            if (isDir)
                dirs.push_back(std::move(rec));
            else if (wildcardMatch(wildCard, rec.name))
                files.push_back(std::move(rec));
        }
        closedir(d);
    }
    auto byName = [](const TSearchRec& a, const TSearchRec& b) { return nameLess(a.name, b.name); };
    std::sort(files.begin(), files.end(), byName);
    std::sort(dirs.begin(), dirs.end(), byName);
    // The root gets no "..". It is added after sorting so that it comes last.
    if (base != "/") {
        // The way up stays even when the directory cannot be read.
        TSearchRec up;
        up.directory = true;
        up.name = "..";
        struct stat st {};
        // If the parent cannot be examined, its time stays 0.
        if (stat((base + "..").c_str(), &st) == 0) up.time = st.st_mtime;
        dirs.push_back(std::move(up));
    }
    entries = std::move(files);
    entries.insert(entries.end(), std::make_move_iterator(dirs.begin()),
                   std::make_move_iterator(dirs.end()));

    // Search text, scroll position and focus all start over. The empty record noFile is broadcast
    // when the list is empty, so the info pane blanks.
    searchText.clear();
    topItem = 0;
    focused = 0;
    setRange(static_cast<int>(entries.size()));
    if (!entries.empty())
        focusItem(0);
    else
        message(owner, evBroadcast, cmFileFocused, &noFile);
    drawView();
}
