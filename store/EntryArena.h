// TEntryArena: the memory of a loaded message list (its entries and their texts) in a few large
// blocks mapped from the system, handed out in order and given back all at once when the arena
// goes, so that leaving a big list returns its memory to the system.
#pragma once

#include <cstddef>
#include <vector>

class TEntryArena {
  public:
    TEntryArena() = default;
    ~TEntryArena();
    TEntryArena(const TEntryArena&) = delete;
    TEntryArena& operator=(const TEntryArena&) = delete;

    // 'size' bytes aligned for any object; nullptr when the system has no more memory.
    void* allocate(size_t size);
    // Whether 'p' lies in memory this arena handed out.
    bool owns(const void* p) const;
    // The bytes mapped, for figures.
    size_t mapped() const;

  private:
    struct Block {
        char* base;
        size_t size;
    };
    char* map(size_t size);

    std::vector<Block> blocks_;
    char* next_ = nullptr; // the free end of the last block
    char* end_ = nullptr;
};
