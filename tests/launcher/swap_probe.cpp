// Fills 200 MB of heap with a pattern and runs a child through swapExec with the image swapped
// out to a file in $TMP. "measure": the child writes the parent's resident memory (VmRSS, read
// from /proc while it runs) to the file named second; then the pattern is checked and the
// figures printed. "truncate": the child empties every file in $TMP, so the image cannot come
// back and the program must end with 255.
#include "CommandTail.h"
#include "SwapExec.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string mode = argv[1];
    const size_t words = (200u << 20) / sizeof(uint64_t);
    std::unique_ptr<uint64_t[]> block(new uint64_t[words]);
    for (size_t i = 0; i < words; ++i)
        block[i] = patternAt(i);
    long before = residentKb("/proc/self/status");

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
    std::printf("result=%d before_kb=%ld after_kb=%ld bad_words=%zu\n", result, before, after, bad);
    return 0;
}
