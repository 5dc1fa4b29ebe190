#include "store/EntryArena.h"

#include <sys/mman.h>

namespace {
// Blocks of at least 1 MiB: a list of 100,000 messages takes a few dozen.
constexpr size_t minBlock = size_t{1} << 20;
constexpr size_t alignment = alignof(std::max_align_t);
} // namespace

TEntryArena::~TEntryArena() {
    for (const Block& b : blocks_)
        ::munmap(b.base, b.size);
}

char* TEntryArena::map(size_t size) {
    // Every byte of a block is written soon: its pages are made at once, not one fault each.
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    blocks_.push_back({static_cast<char*>(base), size});
    return static_cast<char*>(base);
}

void* TEntryArena::allocate(size_t size) {
    size = (size + alignment - 1) & ~(alignment - 1);
    // A large piece gets a block of its own; the block being filled stays in use.
    if (size > minBlock / 4) return map(size);
    if (static_cast<size_t>(end_ - next_) < size) {
        next_ = map(minBlock);
        if (!next_) return end_ = nullptr;
        end_ = next_ + minBlock;
    }
    void* p = next_;
    next_ += size;
    return p;
}

bool TEntryArena::owns(const void* p) const {
    const char* c = static_cast<const char*>(p);
    for (const Block& b : blocks_)
        if (c >= b.base && c < b.base + b.size) return true;
    return false;
}

size_t TEntryArena::mapped() const {
    size_t n = 0;
    for (const Block& b : blocks_)
        n += b.size;
    return n;
}
