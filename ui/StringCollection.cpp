/*
 * Sorts heap C strings in strcmp byte order and frees each one with delete[].
 */
#include "ui/StringCollection.h"

#include <cstring>

int TStringCollection::compare(void* key1, void* key2) {
    return std::strcmp(static_cast<const char*>(key1), static_cast<const char*>(key2));
}

void TStringCollection::freeItem(void* item) {
    delete[] static_cast<char*>(item);
}
