/*
 * Picks the swap directory. Candidates are tried in order, and the first that stat reports as a
 * directory and that access allows writing and searching in is made absolute by realpath.
 */
#include "launcher/SwapDirectory.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> swapCandidates() {
    std::vector<std::string> list;
    for (const char* name : {"TMP", "TEMP"}) {
        const char* v = std::getenv(name);
        if (v && *v) list.push_back(v);
    }
    list.push_back(".");
    list.push_back("/");
    return list;
}

std::string swapDirectory(const std::vector<std::string>& candidates) {
    for (const auto& dir : candidates) {
        struct stat st {};
        if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (access(dir.c_str(), W_OK | X_OK) != 0) continue;
        char* full = realpath(dir.c_str(), nullptr);
        if (!full) continue;
        std::string path = full;
        std::free(full);
        // realpath gives "/" for the root, which already ends in '/'; other paths get one
        // appended.
        if (path.back() != '/') path += '/';
        return path;
    }
    return {};
}

std::string swapDirectory() {
    return swapDirectory(swapCandidates());
}
