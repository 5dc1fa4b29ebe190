// TListOrder: the order of an area's message list (by date, author or subject) under one sort
// key and threading style, and the key each message is compared by.
#pragma once

#include <cstdint>
#include <string>

struct TIndexEntry;

constexpr int16_t sortByDate = 0;
constexpr int16_t sortByAuthor = 1;
constexpr int16_t sortBySubject = 2;

// What a message is compared by, worked out once per message.
struct TOrderKey {
    std::string text; // subject or author with a-z in capitals; for the date order the year text
    int month = 12;   // date order: monthIndex of the month text
    long day = 0;     // date order: the day's decimal value
};

struct TListOrder {
    int16_t sortKey = sortBySubject;
    int16_t threadingStyle = 0;

    // The order the program's settings (sortKey, the threading style of the setup) choose now.
    static TListOrder current();

    TOrderKey keyOf(const TIndexEntry& entry) const;
    // keyOf into 'key', whose text's storage is reused.
    void keyInto(const TIndexEntry& entry, TOrderKey& key) const;
    // The order of two keys alone: negative, zero or positive.
    int compareKeys(const TOrderKey& a, const TOrderKey& b) const;
    // The list's compare for an entry already in the list and one being inserted: never zero.
    // Equal keys answer -1 (the new entry goes after them) except in the date order, where they
    // answer 1, so that of the messages of one day the one inserted last comes first.
    int compare(const TIndexEntry& existing, const TIndexEntry& added) const;
    bool newBeforeEqual() const { return sortKey == sortByDate; }
};

// The sort key the user chose last (sortByDate, sortByAuthor or sortBySubject).
extern int16_t sortKey;
