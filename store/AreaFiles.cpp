/*
 * Decides which file names an area list may use: a prefix must be a plain name, and in a packet's
 * list the prefix plus ".msg" or ".idx" must not match one of the program's own files. All
 * matching ignores ASCII letter case only.
 */
#include "store/AreaFiles.h"

#include <algorithm>
#include <string>

namespace {
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only ASCII A to Z are folded, so bytes of 0x80 and above must match exactly.
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}
} // namespace

bool isProgramFile(std::string_view name) {
    for (std::string_view own : {"REPLIES", "R0.MSG", "R1.MSG", "R2.MSG"})
        if (equalNoCase(name, own)) return true;
    // Any name that begins with the fixed eight-character program prefix counts, whatever follows
    // it.
    if (name.size() >= 8 && equalNoCase(name.substr(0, 8), "KELVARA.")) return true;
    return name.size() >= 4 && equalNoCase(name.substr(name.size() - 4), ".BKM");
}

// Bytes of 0x80 and above pass, since the test runs on the unsigned value.
bool isPlainPrefix(std::string_view prefix) {
    if (prefix.empty()) return false;
    return std::none_of(prefix.begin(), prefix.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '/';
    });
}

AreaFilesCheck checkAreaFiles(std::string_view prefix, bool packetList) {
    if (!isPlainPrefix(prefix)) return AreaFilesCheck::notPlain;
    if (packetList) {
        std::string p(prefix);
        // The suffixes are lower case but the match ignores case, so the prefix "r2" gives
        // "r2.msg", which matches R2.MSG and yields ownFile.
        if (isProgramFile(p + ".msg") || isProgramFile(p + ".idx")) return AreaFilesCheck::ownFile;
    }
    return AreaFilesCheck::usable;
}
