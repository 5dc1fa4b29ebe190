// TMsgCollection: the message list of one area, kept in the list order that sortKey and the
// threading style choose (see MessageOrder.h); it owns its TIndexEntry records, those loaded
// from an index file in its arena.
#pragma once

#include "store/EntryArena.h"
#include "ui/Collection.h"

#include <memory>
#include <vector>

struct TIndexEntry;

class TMsgCollection : public TSortedCollection {
  public:
    explicit TMsgCollection(ccIndex aLimit = 30, ccIndex aDelta = 100);
    ~TMsgCollection() override;

    TIndexEntry* entry(ccIndex index) { return static_cast<TIndexEntry*>(at(index)); }

    // The list order for an entry already in the list (key1) and one being inserted (key2):
    // negative or positive, never zero (equal keys answer -1).
    int compare(void* key1, void* key2) override;

    // Takes over the entries and puts each where insert() would, as if they were inserted one
    // by one in vector order, but in n log n: a whole index file goes in with one call.
    void insertAll(std::vector<TIndexEntry*> entries);

    // Where entries loaded with the list and their texts are kept: freed as a whole with the
    // list, never one by one. An empty list starts a new one, giving back what a load before took.
    TEntryArena& arena();

  protected:
    void freeItem(void* item) override; // ends the entry; frees it unless in the arena

  private:
    std::unique_ptr<TEntryArena> arena_;
};
