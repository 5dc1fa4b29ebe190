#include "store/MsgList.h"

#include "store/AreaList.h"
#include "store/MessageOrder.h"

#include <algorithm>
#include <cstdint>

TMsgCollection::TMsgCollection(ccIndex aLimit, ccIndex aDelta) : TSortedCollection(aLimit, aDelta) {
    duplicates = true;
}

TMsgCollection::~TMsgCollection() {
    shutDown();
}

int TMsgCollection::compare(void* key1, void* key2) {
    return TListOrder::current().compare(*static_cast<TIndexEntry*>(key1),
                                         *static_cast<TIndexEntry*>(key2));
}

void TMsgCollection::insertAll(std::vector<TIndexEntry*> entries) {
    if (entries.empty()) return;
    const TListOrder order = TListOrder::current();
    struct Keyed {
        uint64_t head; // the first bytes of key.text, so that most compares stay in the array
        TOrderKey key;
        void* item;
    };
    std::vector<Keyed> all;
    all.reserve(static_cast<size_t>(count) + entries.size());
    auto add = [&](void* item) {
        Keyed k{0, order.keyOf(*static_cast<TIndexEntry*>(item)), item};
        for (size_t i = 0; i < sizeof k.head; ++i)
            k.head =
                k.head << 8 | (i < k.key.text.size() ? static_cast<uint8_t>(k.key.text[i]) : 0);
        all.push_back(std::move(k));
    };
    // One-by-one insertion puts a new entry after the entries of equal key, or in the date order
    // before them; a stable sort of this sequence gives the same list.
    if (order.newBeforeEqual()) {
        std::for_each(entries.rbegin(), entries.rend(), add);
        std::for_each(items.begin(), items.begin() + count, add);
    } else {
        std::for_each(items.begin(), items.begin() + count, add);
        std::for_each(entries.begin(), entries.end(), add);
    }
    // The text comes first in every key, and its first bytes order texts as the whole texts do
    // unless they are equal.
    std::stable_sort(all.begin(), all.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.head != b.head) return a.head < b.head;
        return order.compareKeys(a.key, b.key) < 0;
    });
    setLimit(std::max(limit, static_cast<ccIndex>(all.size())));
    for (size_t i = 0; i < all.size(); ++i)
        items[i] = all[i].item;
    count = static_cast<ccIndex>(all.size());
}

void TMsgCollection::freeItem(void* item) {
    delete static_cast<TIndexEntry*>(item);
}
