// The program's memory image while a child runs: the resident pages of its writable private
// anonymous memory (heap and anonymous mappings; not the stack in use, not the pages of the
// thread's control block and static thread-local storage, not this class's own work area)
// written to the swap file, given back to the system, and read back into the same addresses
// afterwards.
//
// Between release() and the end of readBack() the heap and every global of the program and its
// libraries may read as zeros: code running then uses only the stack, the work area and raw
// system calls (the functions marked windowCode).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define windowCode __attribute__((noinline, no_sanitize_address, no_sanitize_undefined))
#else
#define windowCode __attribute__((noinline, no_sanitize_undefined))
#endif

class MemoryImage {
  public:
    struct Range {
        uintptr_t start;
        uintptr_t end;
    };

    MemoryImage() = default;
    ~MemoryImage();
    MemoryImage(const MemoryImage&) = delete;
    MemoryImage& operator=(const MemoryImage&) = delete;

    // Maps the work area and lists the mappings to swap from /proc/self/maps. False when the
    // map cannot be read or the program runs more than one thread (others would touch the heap).
    bool scan();
    // Size of the swap file as it will be written: the resident pages with one 16-byte record
    // before each run of them and an empty record at the end.
    uint64_t imageSize() const;
    // Writes the image to 'fd' from offset 0; nothing is released. False on a write failure.
    bool write(int fd);
    // Bytes of memory the written image holds.
    uint64_t bytes() const { return bytes_; }

    // Gives the written runs back to the system: the program's resident memory drops.
    windowCode void release();
    // Reads every run back from 'fd' into its place, checking each record. False when the file
    // does not hold the image whole (the memory is then not fully restored).
    windowCode bool readBack(int fd);

  private:
    // Fills 'vec' with the residency of [start, start + pages pages); false when not mapped.
    bool resident(uintptr_t start, size_t pages) const;
    template <class Visit> bool forEachRun(Visit visit) const;
    // Adds the mapping to the list without the kept stretches; false when the list is full.
    bool addMapping(const Range& r);

    char* area_ = nullptr;
    size_t areaSize_ = 0;
    Range* maps_ = nullptr;
    size_t mapCount_ = 0;
    Range* runs_ = nullptr;
    size_t runCount_ = 0;
    size_t runCapacity_ = 0;
    unsigned char* vec_ = nullptr;
    size_t pageSize_ = 4096;
    uint64_t bytes_ = 0;
    Range keep_[4]{};
    size_t keepCount_ = 0;
    uintptr_t stack_ = 0;
};
