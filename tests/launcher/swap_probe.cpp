// Fills 200 MB of memory with a pattern and runs a child through swapExec with the image swapped
// out to a file in $TMP. "measure": the child writes the parent's resident memory (VmRSS, read
// from /proc while it runs) to the file named second; then the pattern is checked and the
// figures printed. A third word says where the 200 MB live: "heap" (the default, new[]) or
// "noreserve" (a mapping of their own made with MAP_NORESERVE, as the launcher's work area is).
// "truncate": the child empties every file in $TMP, so the image cannot come back and the
// program must end with 255.
#include "launcher/CommandTail.h"
#include "launcher/SwapExec.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/mman.h>

namespace {

long residentKb(const char* statusPath) {
    std::ifstream in(statusPath);
    std::string key;
    long kb = -1;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> kb;
            break;
        }
        in.ignore(4096, '\n');
    }
    return kb;
}

uint64_t patternAt(size_t i) {
    return (i + 1) * 0x9E3779B97F4A7C15ull;
}

// Whether one mapping of /proc/self/maps holds both addresses (the kernel merges neighbouring
// anonymous mappings of the same kind into one).
bool sameMapping(const void* a, const void* b) {
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    std::ifstream in("/proc/self/maps");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        uintptr_t start = 0, end = 0;
        char dash = 0;
        s >> std::hex >> start >> dash >> end;
        if (start <= x && x < end) return start <= y && y < end;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string mode = argv[1];
    std::string where = argc >= 4 ? argv[3] : "heap";
    const size_t words = (200u << 20) / sizeof(uint64_t);
    uint64_t* block = nullptr;
    std::unique_ptr<uint64_t[]> onHeap;
    if (where == "heap") {
        onHeap.reset(new uint64_t[words]);
        block = onHeap.get();
    } else if (where == "noreserve") {
        void* p = mmap(nullptr, words * sizeof(uint64_t), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return 2;
        block = static_cast<uint64_t*>(p);
    } else {
        return 2;
    }
    for (size_t i = 0; i < words; ++i)
        block[i] = patternAt(i);
    long before = residentKb("/proc/self/status");
    bool withThreadBlock = sameMapping(block, reinterpret_cast<const void*>(pthread_self()));

    std::string tail;
    if (mode == "measure" && argc >= 3)
        tail = joinTail({"-c", "grep VmRSS /proc/$PPID/status"}) + " >" + quoteArgument(argv[2]);
    else if (mode == "truncate")
        tail = joinTail(
            {"-c", "for f in \"$TMP\"/* \"$TMP\"/.??*; do [ -f \"$f\" ] && : > \"$f\"; done"});
    else
        return 2;

    int result = swapExec("/bin/sh", tail.c_str(), useFile, alwaysSwap, nullptr);
    if (mode == "truncate") {
        std::printf("returned %d\n", result);
        return 3; // the image came back from an emptied file?
    }
    size_t bad = 0;
    for (size_t i = 0; i < words; ++i)
        bad += block[i] != patternAt(i);
    long after = residentKb("/proc/self/status");
    std::printf("result=%d before_kb=%ld after_kb=%ld bad_words=%zu with_thread_block=%d\n", result,
                before, after, bad, withThreadBlock ? 1 : 0);
    return 0;
}
