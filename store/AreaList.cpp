/*
 * Builds and reads the records of area lists and message indexes. An area's title carries its
 * count, which areaCount, areaName, areaReadable and areaRunLength parse back out. runOffset adds
 * up the per-area runs of bookmark bytes in list order.
 */
#include "store/AreaList.h"

#include <cstdio>
#include <cstdlib>

TIndexEntry::TIndexEntry(int64_t anOffset, std::string aThreadMarks, std::string aSubject,
                         std::string aFrom, std::string aDate, std::string_view lengthText,
                         std::string aLines)
    : offset(anOffset), date(aDate), threadMarks(aThreadMarks), subject(aSubject), from(aFrom),
      lines(aLines) {
    setLength(lengthText);
}

void TIndexEntry::setLength(std::string_view text) {
    // A text longer than maxLengthText keeps its first 10 bytes; 'length' always ends with a NUL.
    size_t n = text.size() < maxLengthText ? text.size() : maxLengthText;
    text.copy(length, n);
    length[n] = '\0';
}

int64_t TIndexEntry::lengthValue() const {
    // Text with no leading digits gives 0.
    return std::strtoll(length, nullptr, 10);
}

TIndexCollection::TIndexCollection(ccIndex aLimit, ccIndex aDelta) : TCollection(aLimit, aDelta) {}

TIndexCollection::~TIndexCollection() {
    // The collection is emptied here, while the override of freeItem can still be reached; the
    // base destructor could not reach it.
    shutDown();
}

void TIndexCollection::freeItem(void* item) {
    delete static_cast<TIndexEntry*>(item);
}

bool kindIsMail(std::string_view kind) {
    // The third letter decides only when it is 'm' or 'n'. So "bnn" is news even though it starts
    // with 'b', and "b" alone is mail.
    if (kind.size() >= 3 && (kind[2] == 'm' || kind[2] == 'n')) return kind[2] == 'm';
    return !kind.empty() && (kind[0] == 'm' || kind[0] == 'M' || kind[0] == 'b');
}

std::string areaTitle(long count, std::string_view name) {
    char head[32];
    // A count of 42 with "alt.x" gives "   42 alt.x". A count wider than five digits pushes the
    // name right.
    std::snprintf(head, sizeof head, "%5ld ", count);
    std::string title(head);
    title.append(name);
    return title;
}

long areaCount(const TAreaEntry& area) {
    return std::strtol(area.title.c_str(), nullptr, 10);
}

std::string_view areaName(const TAreaEntry& area) {
    std::string_view t = area.title;
    size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    // A sign is skipped so that "   -1 foo" gives "foo".
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    if (i < t.size() && t[i] == ' ') ++i;
    return t.substr(i);
}

bool areaReadable(const TAreaEntry& area) {
    return areaCount(area) > 0 && !area.idxPath.empty();
}

TAreaCollection::TAreaCollection(ccIndex aLimit, ccIndex aDelta) : TCollection(aLimit, aDelta) {}

TAreaCollection::~TAreaCollection() {
    shutDown();
}

void TAreaCollection::freeItem(void* item) {
    delete static_cast<TAreaEntry*>(item);
}

long areaRunLength(const TAreaEntry& area) {
    long n = areaCount(area);
    // A count of -1 for an area whose index failed adds no bytes to the file.
    return n > 0 ? n : 0;
}

int64_t runOffset(const TAreaCollection& areas, ccIndex area) {
    // Counts 3, -1 and 5 put area 2 at 35 + 3 + 0 = 38. An index past the end sums every area.
    int64_t offset = 35; // the file signature
    for (ccIndex i = 0; i < area && i < areas.getCount(); ++i)
        offset += areaRunLength(*areas.entry(i));
    return offset;
}

TAreaCollection* areaList = nullptr;
