/*
 * Keeps limit pointer slots in a vector: the first count are in use and the rest are null. A full
 * collection grows by delta, or reports coOverflow when delta is 0. Each bad index goes to error()
 * and changes nothing. The sorted subclass finds positions by a binary lower-bound search over
 * keyOf and compare, and its insert and indexOf build on that search.
 */
#include "ui/Collection.h"

#include <algorithm>

// A negative delta becomes 0, which fixes the capacity.
TNSCollection::TNSCollection(ccIndex aLimit, ccIndex aDelta) : delta(std::max(aDelta, 0)) {
    setLimit(aLimit);
}

TNSCollection::~TNSCollection() {
    shutDown();
}

void TNSCollection::shutDown() {
    if (shouldDelete)
        freeAll();
    else
        removeAll();
    setLimit(0);
}

void* TNSCollection::at(ccIndex index) {
    if (!validIndex(index, count - 1)) {
        error(coIndexError, index);
        return nullptr;
    }
    return items[index];
}

ccIndex TNSCollection::indexOf(void* item) {
    for (ccIndex i = 0; i < count; ++i)
        if (items[i] == item) return i;
    return -1;
}

void TNSCollection::atFree(ccIndex index) {
    if (!validIndex(index, count - 1)) return error(coIndexError, index);
    void* item = items[index];
    // The item is removed before freeItem runs, so freeItem sees the collection without it.
    atRemove(index);
    freeItem(item);
}

void TNSCollection::atRemove(ccIndex index) {
    if (!validIndex(index, count - 1)) return error(coIndexError, index);
    std::copy(items.begin() + index + 1, items.begin() + count, items.begin() + index);
    // Nulling the vacated slot keeps every slot past count null.
    items[--count] = nullptr;
}

void TNSCollection::remove(void* item) {
    ccIndex i = indexOf(item);
    if (i >= 0) atRemove(i);
}

void TNSCollection::removeAll() {
    std::fill(items.begin(), items.begin() + count, nullptr);
    count = 0;
}

void TNSCollection::free(void* item) {
    ccIndex i = indexOf(item);
    if (i >= 0) atFree(i);
}

void TNSCollection::freeAll() {
    // Emptied first, so a freeItem() that looks at the collection sees a consistent one.
    std::vector<void*> old(items.begin(), items.begin() + count);
    removeAll();
    for (void* item : old)
        freeItem(item);
}

void TNSCollection::atInsert(ccIndex index, void* item) {
    if (!validIndex(index, count)) return error(coIndexError, index);
    if (count == limit) {
        if (delta == 0) return error(coOverflow, index);
        // For example, a count and limit of 10 with a delta of 5 grow to a limit of 15.
        setLimit(count + delta);
    }
    std::copy_backward(items.begin() + index, items.begin() + count, items.begin() + count + 1);
    items[index] = item;
    ++count;
}

void TNSCollection::atPut(ccIndex index, void* item) {
    if (!validIndex(index, count - 1)) return error(coIndexError, index);
    items[index] = item;
}

ccIndex TNSCollection::insert(void* item) {
    ccIndex before = count;
    atInsert(count, item);
    // A failed atInsert leaves count unchanged, which is how the -1 case is detected.
    return count > before ? before : -1;
}

void TNSCollection::error(ccIndex, ccIndex) {}

void* TNSCollection::firstThat(ccTestFunc test, void* arg) const {
    return firstThat([&](void* item) { return test(item, arg); });
}

void* TNSCollection::lastThat(ccTestFunc test, void* arg) const {
    return lastThat([&](void* item) { return test(item, arg); });
}

void TNSCollection::forEach(ccAppFunc action, void* arg) const {
    forEach([&](void* item) { action(item, arg); });
}

void TNSCollection::pack() {
    // For example, a, null, b with count 3 becomes a, b with count 2, and slot 2 is nulled.
    auto end = std::remove(items.begin(), items.begin() + count, nullptr);
    ccIndex kept = static_cast<ccIndex>(end - items.begin());
    std::fill(end, items.begin() + count, nullptr);
    count = kept;
}

void TNSCollection::setLimit(ccIndex aLimit) {
    aLimit = std::max(aLimit, count);
    if (aLimit == limit) return;
    items.resize(aLimit, nullptr);
    // A capacity of 0 also releases the vector's memory.
    if (aLimit == 0) items.shrink_to_fit();
    limit = aLimit;
}

void TNSCollection::freeItem(void*) {}

bool TSortedCollection::search(void* key, ccIndex& index) {
    ccIndex lo = 0, hi = count;
    while (lo < hi) {
        ccIndex mid = lo + (hi - lo) / 2;
        // Over keys 1, 3, 3, 5, a key of 3 ends at index 1 and returns true. A key of 4 ends at
        // index 3 and returns false.
        if (compare(keyOf(items[mid]), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < count && compare(keyOf(items[lo]), key) == 0;
}

ccIndex TSortedCollection::indexOf(void* item) {
    void* key = keyOf(item);
    ccIndex i;
    if (!search(key, i)) return -1;
    // Equal keys sit next to each other, so the pointer is looked for only within that run.
    for (; i < count && compare(keyOf(items[i]), key) == 0; ++i)
        if (items[i] == item) return i;
    return -1;
}

ccIndex TSortedCollection::insert(void* item) {
    ccIndex i;
    if (search(keyOf(item), i) && !duplicates) return i;
    ccIndex before = count;
    atInsert(i, item);
    return count > before ? i : -1;
}
