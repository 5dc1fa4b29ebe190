/*
 * Looks a file up under its exact name, and otherwise scans its directory for a name that differs
 * only in ASCII letter case.
 */
#include "sys/CaseFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace {
// Only A-Z are folded, and bytes above 127 must match exactly. The names must also have the same
// length, which the final check ensures.
bool equalIgnoringCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return a[i] == '\0' && i == b.size();
}
} // namespace

std::string findFileNoCase(const std::string& path) {
    struct stat st {};
    // lstat means a dangling symbolic link still counts as the exact name, so no scan follows.
    if (path.empty() || ::lstat(path.c_str(), &st) == 0) return path;
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return path;
    // The unique_ptr closes the directory on every return.
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), &::closedir);
    if (!d) return path;
    std::string best;
    while (dirent* e = ::readdir(d.get())) {
        // Keeps the lowest match in byte order: between "NEWS.ZIP" and "News.zip", "NEWS.ZIP"
        // wins, since 'E' sorts before 'e'.
        if (equalIgnoringCase(e->d_name, name) && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    return best.empty() ? path : dir + best;
}
