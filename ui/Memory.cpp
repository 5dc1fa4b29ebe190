/*
 * Keeps a 64 KB reserve that the new-handler frees on the first failed allocation, so that
 * operator new retries and succeeds. On a second failure it removes itself and lets bad_alloc
 * escape. lowMemory reports the spent pool, and restoreSafetyPool refills it and reinstalls the
 * handler.
 */
#include "ui/Memory.h"

#include <cstring>
#include <memory>
#include <new>

namespace {
constexpr size_t kPoolSize = 64 * 1024;
std::unique_ptr<char[]> gPool;
bool gForcedLow = false;

void releasePool() {
    if (gPool) {
        gPool.reset();
        return;
    }
    // Nothing left to release: let the allocation fail as usual.
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

struct PoolInit {
    PoolInit() {
        gPool.reset(new char[kPoolSize]);
        std::set_new_handler(releasePool);
    }
} gPoolInit;
} // namespace

bool lowMemory() {
    return gForcedLow || !gPool;
}

void restoreSafetyPool() {
    if (gPool) return;
    // nothrow keeps a still-failing allocation from reaching the cleared handler; the pool stays
    // empty and lowMemory stays true.
    gPool.reset(new (std::nothrow) char[kPoolSize]);
    if (gPool) std::set_new_handler(releasePool);
}

void setLowMemoryForTest(bool low) {
    gForcedLow = low;
}

char* newStr(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* p = new char[n];
    std::memcpy(p, s, n);
    return p;
}
