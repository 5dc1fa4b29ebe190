// TNSCollection/TCollection: a growable array of untyped item pointers, and TSortedCollection,
// which keeps its items in the order of a compare() function.
#pragma once

#include <vector>

using ccIndex = int;
using ccTestFunc = bool (*)(void* item, void* arg);
using ccAppFunc = void (*)(void* item, void* arg);

// Error codes passed to error().
constexpr ccIndex coIndexError = 1; // index out of range
constexpr ccIndex coOverflow = 2;   // full and not allowed to grow (delta 0)

// Items are not owned by type: freeItem() decides what freeing one means. The default frees
// nothing, so a plain collection only holds pointers; a subclass that owns its items overrides
// freeItem(). Because a base destructor cannot reach an override, such a subclass calls
// shutDown() in its own destructor (TStringCollection does).
//
// An out-of-range index never touches memory: at() answers null, the other calls do nothing, and
// error() is called with coIndexError and the index (the default error() does nothing).
class TNSCollection {
  public:
    TNSCollection(ccIndex aLimit, ccIndex aDelta);
    virtual ~TNSCollection();
    TNSCollection(const TNSCollection&) = delete;
    TNSCollection& operator=(const TNSCollection&) = delete;

    // Frees the items when shouldDelete is set (else only forgets them) and releases the array.
    virtual void shutDown();

    void* at(ccIndex index);
    // Index of the item (the pointer itself), or -1.
    virtual ccIndex indexOf(void* item);

    // Removes the item at 'index' and frees it.
    void atFree(ccIndex index);
    // Removes the item at 'index' without freeing it.
    void atRemove(ccIndex index);
    // Removes the item (when present) without freeing it.
    void remove(void* item);
    // Forgets all items without freeing them.
    void removeAll();
    // Removes the item and frees it; an item that is not in the collection is left alone.
    void free(void* item);
    // Frees all items and empties the collection.
    void freeAll();

    // Inserts at 'index' (0..count), moving the following items up.
    void atInsert(ccIndex index, void* item);
    // Replaces the item at 'index' without freeing the old one.
    void atPut(ccIndex index, void* item);
    // Appends the item; returns its index, or -1 when the collection could not grow.
    virtual ccIndex insert(void* item);

    virtual void error(ccIndex code, ccIndex info);

    void* firstThat(ccTestFunc test, void* arg) const;
    void* lastThat(ccTestFunc test, void* arg) const;
    void forEach(ccAppFunc action, void* arg) const;
    template <class F> void* firstThat(F test) const;
    template <class F> void* lastThat(F test) const;
    template <class F> void forEach(F action) const;

    // Drops the null items.
    void pack();
    // Sets the capacity; never below the current count.
    virtual void setLimit(ccIndex aLimit);

    ccIndex getCount() const { return count; }
    ccIndex getLimit() const { return limit; }

    // Whether shutDown() (and so the destructor) frees the items.
    bool shouldDelete = true;

  protected:
    // What freeing an item means; the default frees nothing.
    virtual void freeItem(void* item);
    bool validIndex(ccIndex index, ccIndex last) const { return index >= 0 && index <= last; }

    std::vector<void*> items; // 'limit' slots, the first 'count' in use
    ccIndex count = 0;
    ccIndex limit = 0;
    ccIndex delta = 0;
};

class TCollection : public TNSCollection {
  public:
    TCollection(ccIndex aLimit, ccIndex aDelta) : TNSCollection(aLimit, aDelta) {}
};

// Items kept in ascending order of compare(keyOf(a), keyOf(b)).
class TSortedCollection : public TCollection {
  public:
    TSortedCollection(ccIndex aLimit, ccIndex aDelta) : TCollection(aLimit, aDelta) {}

    // Lower bound: 'index' becomes the first position whose item does not compare as less than
    // 'key'; true when that item compares equal.
    virtual bool search(void* key, ccIndex& index);
    // Found by search, then the pointer itself among the equal items; -1 when absent.
    ccIndex indexOf(void* item) override;
    // Inserts at the lower bound of the item's key, so a new item goes before the items equal to
    // it. Without duplicates, an item equal to one present is not inserted: the returned index
    // is then that of the present item, and the caller still owns the new one.
    ccIndex insert(void* item) override;

    virtual void* keyOf(void* item) { return item; }
    // Negative, zero or positive as key1 is less than, equal to or greater than key2.
    virtual int compare(void* key1, void* key2) = 0;

    bool duplicates = false;
};

template <class F> void* TNSCollection::firstThat(F test) const {
    for (ccIndex i = 0; i < count; ++i)
        if (test(items[i])) return items[i];
    return nullptr;
}

template <class F> void* TNSCollection::lastThat(F test) const {
    for (ccIndex i = count - 1; i >= 0; --i)
        if (test(items[i])) return items[i];
    return nullptr;
}

template <class F> void TNSCollection::forEach(F action) const {
    for (ccIndex i = 0; i < count; ++i)
        action(items[i]);
}
