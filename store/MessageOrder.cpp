#include "store/MessageOrder.h"

#include "store/AreaList.h"
#include "store/DateParts.h"
#include "store/DisplayName.h"
#include "store/HeaderWords.h"
#include "store/KillMatch.h"
#include "store/SetupRecord.h"
#include "sys/TextCut.h"

#include <cstdlib>
#include <string_view>

namespace {
// Only the characters the date and author orders look at.
constexpr size_t dateCompared = 16;
constexpr size_t authorCompared = 29;

// 'out' becomes 'text' with a-z in capitals, every other byte kept; the keys are then compared
// byte by byte. Its storage is reused.
void capitalsInto(std::string_view text, std::string& out) {
    out.assign(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// A Subject or From value as the list shows it: encoded words decoded (the files keep them).
std::string asShown(std::string_view text) {
    return text.find("=?") == std::string_view::npos ? std::string(text) : decodeHeaderWords(text);
}

int sign(int v) {
    return (v > 0) - (v < 0);
}
} // namespace

int16_t sortKey = sortBySubject;

TListOrder TListOrder::current() {
    return TListOrder{::sortKey, setup.options.threadingStyle};
}

TOrderKey TListOrder::keyOf(const TIndexEntry& entry) const {
    TOrderKey key;
    keyInto(entry, key);
    return key;
}

void TListOrder::keyInto(const TIndexEntry& entry, TOrderKey& key) const {
    key.month = 12;
    key.day = 0;
    if (sortKey == sortByDate) {
        DateParts parts = dateParts(std::string_view(entry.date).substr(0, dateCompared));
        key.text = parts.year;
        key.month = monthIndex(parts.month);
        key.day = std::strtol(std::string(parts.day).c_str(), nullptr, 10);
    } else if (sortKey == sortByAuthor) {
        // Compared as shown: decoded, and "Ann" and "\"Ann\"" are one name.
        const std::string from = cutText(asShown(entry.from), authorCompared);
        capitalsInto(unquotedName(displayName(from)), key.text);
    } else {
        // Most subjects hold no encoded word: they are read where they are.
        std::string decoded;
        std::string_view subject = entry.subject;
        if (subject.find("=?") != std::string_view::npos) {
            decoded = decodeHeaderWords(subject);
            subject = decoded;
        }
        capitalsInto(threadingStyle == 0 ? subject : skipRe(subject), key.text);
    }
}

int TListOrder::compareKeys(const TOrderKey& a, const TOrderKey& b) const {
    // Years compare as texts, so a four-digit 2001 (kept as "01") comes before 94.
    if (int c = sign(a.text.compare(b.text)); c != 0 || sortKey != sortByDate) return c;
    if (a.month != b.month) return a.month > b.month ? 1 : -1;
    return (a.day > b.day) - (a.day < b.day);
}

int TListOrder::compare(const TIndexEntry& existing, const TIndexEntry& added) const {
    int c = compareKeys(keyOf(existing), keyOf(added));
    if (c != 0) return c;
    return newBeforeEqual() ? 1 : -1;
}
