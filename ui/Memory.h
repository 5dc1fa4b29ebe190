// The safety pool: a reserve of memory that an allocation failure releases, so that the program
// can still report the failure. lowMemory() is true while the pool is spent.
#pragma once

#include <string>

bool lowMemory();
// Allocates the pool again when it was spent and memory allows; the program calls it when idle.
void restoreSafetyPool();
// Test hook: forces lowMemory() to answer 'low' until called again with false.
void setLowMemoryForTest(bool low);

// A heap copy of a text (the framework's newStr); null for a null text.
char* newStr(const char* s);
