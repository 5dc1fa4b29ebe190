// The history lists of input lines: for each history id the texts entered recently, newest
// first, kept in one store of bounded size shared by all ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes the store may hold. An entry costs its text plus two bytes (its id and its length,
// as the framework's packed block stores them); when an addition would pass the bound, the
// oldest entries of all lists give way. A text bigger than the whole store is not kept.
extern size_t historySize;

// Adds 'text' as the newest entry of list 'id'; an equal entry already there moves to the top
// instead. Empty texts are ignored.
void historyAdd(uint8_t id, const std::string& text);
// The number of entries of list 'id'.
int historyCount(uint8_t id);
// Entry 'index' of list 'id' (0 = newest); empty when there is none.
std::string historyStr(uint8_t id, int index);
// Forgets all lists.
void clearHistory();
// The bytes the store uses now (see historySize).
size_t historyUsed();
