#include "store/MsgList.h"

#include "store/AreaList.h"
#include "store/MessageOrder.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <malloc.h>
#include <string_view>
#include <unordered_map>

TMsgCollection::TMsgCollection(ccIndex aLimit, ccIndex aDelta) : TSortedCollection(aLimit, aDelta) {
    duplicates = true;
}

TMsgCollection::~TMsgCollection() {
    const bool big = count >= 1000;
    shutDown();
    arena_.reset();
    // What loading and sorting a big list took from the heap goes back to the system too, so
    // that leaving a big area leaves the program at its size before.
    if (big) ::malloc_trim(0);
}

TEntryArena& TMsgCollection::arena() {
    if (!arena_ || count == 0) arena_ = std::make_unique<TEntryArena>();
    return *arena_;
}

int TMsgCollection::compare(void* key1, void* key2) {
    return TListOrder::current().compare(*static_cast<TIndexEntry*>(key1),
                                         *static_cast<TIndexEntry*>(key2));
}

void TMsgCollection::insertAll(std::vector<TIndexEntry*> entries) {
    if (entries.empty()) return;
    const TListOrder order = TListOrder::current();
    std::vector<void*> sequence;
    sequence.reserve(static_cast<size_t>(count) + entries.size());
    // One-by-one insertion puts a new entry after the entries of equal key, or in the date order
    // before them; a stable sort of this sequence gives the same list.
    if (order.newBeforeEqual()) {
        sequence.insert(sequence.end(), entries.rbegin(), entries.rend());
        sequence.insert(sequence.end(), items.begin(), items.begin() + count);
    } else {
        sequence.insert(sequence.end(), items.begin(), items.begin() + count);
        sequence.insert(sequence.end(), entries.begin(), entries.end());
    }
    entries = {};
    // Equal keys are frequent (the messages of a thread share a subject, of a year the year):
    // each distinct text is ordered once, and the messages by the rank of their text, then by
    // month and day in the date order, then by their place in the sequence.
    struct Day {
        int month;
        long day;
    };
    std::vector<Day> days(order.sortKey == sortByDate ? sequence.size() : 0);
    std::vector<uint32_t> textOf(sequence.size());
    std::unordered_map<std::string_view, uint32_t> ids;
    std::vector<std::string_view> texts;
    std::deque<std::string> distinct; // the texts the views refer to
    TOrderKey key;
    for (size_t i = 0; i < sequence.size(); ++i) {
        order.keyInto(*static_cast<TIndexEntry*>(sequence[i]), key);
        if (!days.empty()) days[i] = {key.month, key.day};
        auto it = ids.find(key.text);
        if (it == ids.end()) {
            texts.push_back(distinct.emplace_back(key.text));
            it = ids.emplace(texts.back(), static_cast<uint32_t>(texts.size() - 1)).first;
        }
        textOf[i] = it->second;
    }
    std::vector<uint32_t> byText(texts.size());
    for (uint32_t t = 0; t < byText.size(); ++t)
        byText[t] = t;
    std::sort(byText.begin(), byText.end(),
              [&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
    std::vector<uint32_t> rank(texts.size());
    for (uint32_t r = 0; r < byText.size(); ++r)
        rank[byText[r]] = r;
    // The messages of each rank in sequence order, the ranks one after the other.
    std::vector<uint32_t> start(texts.size() + 1);
    for (uint32_t t : textOf)
        ++start[rank[t] + 1];
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<uint32_t> places(sequence.size());
    {
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < sequence.size(); ++i)
            places[next[rank[textOf[i]]]++] = static_cast<uint32_t>(i);
    }
    if (!days.empty())
        for (size_t r = 0; r + 1 < start.size(); ++r)
            std::stable_sort(places.begin() + start[r], places.begin() + start[r + 1],
                             [&](uint32_t a, uint32_t b) {
                                 return days[a].month != days[b].month
                                            ? days[a].month < days[b].month
                                            : days[a].day < days[b].day;
                             });
    setLimit(std::max(limit, static_cast<ccIndex>(places.size())));
    for (size_t i = 0; i < places.size(); ++i)
        items[i] = sequence[places[i]];
    count = static_cast<ccIndex>(places.size());
}

void TMsgCollection::freeItem(void* item) {
    auto* entry = static_cast<TIndexEntry*>(item);
    if (arena_ && arena_->owns(entry))
        entry->~TIndexEntry();
    else
        delete entry;
}
