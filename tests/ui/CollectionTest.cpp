/*
 * Exercises the pointer collections: TCollection as a growable array of void pointers,
 * TSortedCollection kept in the order of a compare override, and TStringCollection of strings made
 * by newStr. ItemCollection sorts Items by key, and its freeItem appends each freed item's tag to
 * a vector, so a test sees which items the collection frees and when. The helper tags reads the
 * current order as a string of tags.
 */
#include "ui/Collection.h"
#include "ui/Memory.h"
#include "ui/StringCollection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Item {
    int key;
    char tag;
};

// Sorted by key; records what it frees so ownership can be checked.
class ItemCollection : public TSortedCollection {
  public:
    // Defaults give room for 4 with growth by 4. The sorted-insert test passes 2 and 1 so that
    // inserting forces growth one slot at a time.
    explicit ItemCollection(std::vector<char>* freed = nullptr, ccIndex limit = 4,
                            ccIndex delta = 4)
        : TSortedCollection(limit, delta), freed(freed) {}
    // shutDown is called here because, once the base destructor runs, a virtual call would no
    // longer reach this class's freeItem.
    ~ItemCollection() override { shutDown(); }
    int compare(void* a, void* b) override {
        // Plain subtraction orders the keys, which stay small enough here not to overflow.
        return static_cast<Item*>(a)->key - static_cast<Item*>(b)->key;
    }

  protected:
    void freeItem(void* item) override {
        // Only the tag is recorded; the items belong to the test's vectors and are not deleted.
        if (freed) freed->push_back(static_cast<Item*>(item)->tag);
    }

  private:
    std::vector<char>* freed;
};

std::string tags(TNSCollection& c) {
    std::string s;
    for (ccIndex i = 0; i < c.getCount(); ++i)
        s += static_cast<Item*>(c.at(i))->tag;
    return s;
}

TEST(Collection, SortedInsertOrder) {
    struct Case {
        bool duplicates;
        std::vector<Item> inserts;
        std::string order;
    };
    // An item equal to present ones goes before them (the lower bound); without duplicates it
    // is refused.
    const std::vector<Case> cases = {
        {true, {{2, 'a'}, {1, 'b'}, {3, 'c'}}, "bac"},
        {true, {{5, 'a'}, {5, 'b'}, {5, 'c'}}, "cba"},
        {true, {{1, 'a'}, {3, 'b'}, {2, 'c'}, {3, 'd'}, {2, 'e'}, {0, 'f'}}, "faecdb"},
        {false, {{1, 'a'}, {3, 'b'}, {2, 'c'}, {3, 'd'}, {1, 'e'}}, "acb"},
    };
    for (const auto& tc : cases) {
        std::vector<Item> items = tc.inserts;
        ItemCollection c(nullptr, 2, 1);
        c.duplicates = tc.duplicates;
        for (auto& it : items) {
            ccIndex i = c.insert(&it);
            ASSERT_GE(i, 0);
            // When an insert is refused, the index it returns names the equal item already in the
            // collection, not the new pointer.
            if (c.at(i) != &it) {
                // Refused: the index names the equal item already present.
                EXPECT_FALSE(tc.duplicates);
                EXPECT_EQ(static_cast<Item*>(c.at(i))->key, it.key);
            }
        }
        EXPECT_EQ(tags(c), tc.order) << "duplicates=" << tc.duplicates;
    }
}

TEST(Collection, SortedSearchAndIndexOf) {
    std::vector<Item> items = {{1, 'a'}, {3, 'b'}, {3, 'c'}, {3, 'd'}, {7, 'e'}};
    ItemCollection c;
    c.duplicates = true;
    for (auto& it : items)
        c.insert(&it);
    ASSERT_EQ(tags(c), "adcbe");

    struct Probe {
        int key;
        bool found;
        ccIndex index;
    };
    // search reports whether the key is present and sets the index to the first equal item or to
    // the insertion point. So 3 gives 1, 5 gives 4, and 9 gives 5, which is the count.
    for (Probe p : {Probe{0, false, 0}, Probe{1, true, 0}, Probe{2, false, 1}, Probe{3, true, 1},
                    Probe{5, false, 4}, Probe{7, true, 4}, Probe{9, false, 5}}) {
        Item key{p.key, '?'};
        ccIndex i = -1;
        EXPECT_EQ(c.search(&key, i), p.found) << p.key;
        EXPECT_EQ(i, p.index) << p.key;
    }

    // indexOf finds the pointer itself among equal keys.
    for (auto& it : items)
        EXPECT_EQ(c.at(c.indexOf(&it)), &it);
    Item stranger{3, 'x'};
    EXPECT_EQ(c.indexOf(&stranger), -1);
    // Removing a pointer that is not a member changes nothing.
    c.remove(&stranger);
    EXPECT_EQ(c.getCount(), 5);
}

TEST(Collection, ArrayOperations) {
    std::vector<Item> items = {{0, 'a'}, {0, 'b'}, {0, 'c'}, {0, 'd'}};
    // Inserting into an unsorted collection appends the pointer and returns its index, growing one
    // slot at a time from a limit of 1.
    TCollection c(1, 1);
    for (auto& it : items)
        EXPECT_EQ(c.insert(&it), &it - items.data());
    EXPECT_EQ(tags(c), "abcd");

    c.atInsert(1, &items[3]);
    EXPECT_EQ(tags(c), "adbcd");
    c.atRemove(0);
    EXPECT_EQ(tags(c), "dbcd");
    c.remove(&items[3]); // the first occurrence
    EXPECT_EQ(tags(c), "bcd");
    c.atPut(2, &items[0]);
    EXPECT_EQ(tags(c), "bca");
    EXPECT_EQ(c.indexOf(&items[2]), 1);
    EXPECT_EQ(c.indexOf(&items[3]), -1);

    // The collection becomes null, b, null, a, and pack then drops the null entries, leaving "ba".
    c.atPut(1, nullptr);
    c.atInsert(0, nullptr);
    c.pack();
    EXPECT_EQ(tags(c), "ba");

    // Out of range: nothing happens.
    EXPECT_EQ(c.at(-1), nullptr);
    EXPECT_EQ(c.at(2), nullptr);
    c.atRemove(2);
    c.atFree(-1);
    c.atPut(5, &items[2]);
    c.atInsert(3, &items[2]);
    EXPECT_EQ(tags(c), "ba");

    c.setLimit(0); // never below the count
    EXPECT_EQ(c.getLimit(), 2);
    c.removeAll();
    EXPECT_EQ(c.getCount(), 0);
}

TEST(Collection, FixedSizeRefusesToGrow) {
    int a = 0, b = 0, x = 0;
    // A delta of 0 fixes the size at the limit. A third insert returns -1 and is not stored.
    TCollection c(2, 0);
    EXPECT_EQ(c.insert(&a), 0);
    EXPECT_EQ(c.insert(&b), 1);
    EXPECT_EQ(c.insert(&x), -1);
    EXPECT_EQ(c.getCount(), 2);
    EXPECT_EQ(c.indexOf(&x), -1);
}

TEST(Collection, FreeingGoesThroughFreeItem) {
    std::vector<Item> items = {{1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}};
    std::vector<char> freed;
    {
        ItemCollection c(&freed);
        for (auto& it : items)
            c.insert(&it);
        // Only atFree, free and destruction go through freeItem. atRemove and remove drop the
        // pointer without freeing it, so 'd', the item left over, is freed only when the
        // collection is destroyed.
        c.atFree(1);
        EXPECT_EQ(std::string(freed.begin(), freed.end()), "b");
        c.atRemove(0);
        c.remove(&items[2]);
        Item stranger{9, 'x'};
        c.free(&stranger); // not a member: left alone
        EXPECT_EQ(std::string(freed.begin(), freed.end()), "b");
        EXPECT_EQ(tags(c), "d");
    }
    EXPECT_EQ(std::string(freed.begin(), freed.end()), "bd");

    freed.clear();
    {
        ItemCollection c(&freed);
        for (auto& it : items)
            c.insert(&it);
        // free takes 'a' first, and freeAll then frees b, c and d in index order and empties the
        // collection.
        c.free(&items[0]);
        c.freeAll();
        EXPECT_EQ(c.getCount(), 0);
        EXPECT_EQ(std::string(freed.begin(), freed.end()), "abcd");
    }

    freed.clear();
    {
        ItemCollection c(&freed);
        // With shouldDelete off, destruction frees nothing.
        c.shouldDelete = false;
        for (auto& it : items)
            c.insert(&it);
    }
    EXPECT_TRUE(freed.empty());
}

TEST(Collection, ForEachAndSearches) {
    std::vector<Item> items = {{1, 'a'}, {4, 'b'}, {2, 'c'}, {4, 'd'}};
    TCollection c(4, 4);
    for (auto& it : items)
        c.insert(&it);

    std::string seen;
    // forEach visits items in index order, which is insertion order for an unsorted collection,
    // and passes the extra argument to the callback.
    c.forEach(
        [](void* p, void* arg) { *static_cast<std::string*>(arg) += static_cast<Item*>(p)->tag; },
        &seen);
    EXPECT_EQ(seen, "abcd");

    int four = 4, nine = 9;
    auto keyIs = [](void* p, void* arg) {
        return static_cast<Item*>(p)->key == *static_cast<int*>(arg);
    };
    EXPECT_EQ(c.firstThat(keyIs, &four), &items[1]);
    EXPECT_EQ(c.lastThat(keyIs, &four), &items[3]);
    EXPECT_EQ(c.firstThat(keyIs, &nine), nullptr);
    // The one-argument form takes no extra pointer. Of the keys below 3, 'c' with key 2 comes
    // last.
    EXPECT_EQ(c.lastThat([](void* p) { return static_cast<Item*>(p)->key < 3; }), &items[2]);
}

TEST(Collection, StringCollectionOwnsAndSorts) {
    TStringCollection c(2, 2);
    for (const char* s : {"pear", "apple", "fig", "apple"}) {
        char* copy = newStr(s);
        ccIndex i = c.insert(copy);
        // The string collection refuses the second "apple", and the refused copy stays the
        // caller's to delete.
        if (c.at(i) != copy) delete[] copy; // refused duplicate stays the caller's
    }
    ASSERT_EQ(c.getCount(), 3);
    std::string joined;
    c.forEach([&](void* p) { joined += std::string(static_cast<char*>(p)) + ","; });
    EXPECT_EQ(joined, "apple,fig,pear,");
    // atFree releases the string at index 0, "apple", and the next string moves up to take its
    // place.
    c.atFree(0);
    EXPECT_STREQ(static_cast<char*>(c.at(0)), "fig");
    // The rest are freed by the destructor (checked by the sanitizer build).
}

} // namespace
