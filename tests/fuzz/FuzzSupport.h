// Helpers of the fuzz targets: a failed check ends the run, and the files a target writes on every
// input get names of their own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// The prefix of this run's files for the target 'name': memory-backed when the system has it, as
// the target writes them on every input; the target removes them after each input.
inline std::string scratchPrefix(const char* name) {
    return std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/" + name + "." +
           std::to_string(::getpid());
}

inline void putFile(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// The whole file; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

} // namespace fuzz
