/*
 * Makes and removes private directories: a new one is made with mkdtemp after stale ones of the
 * same prefix are swept away.
 */
#include "exchange/ScratchDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::string makeScratchDirectory(const std::string& dir, const std::string& prefix) {
    std::string base = dir.empty() ? "." : dir;
    std::error_code ec;
    // An error while listing ends the sweep silently; mkdtemp is still tried.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            it->is_directory(ec) && !it->is_symlink(ec))
            removeScratchDirectory(it->path().string());
    }
    std::string path = base + (base.back() == '/' ? "" : "/") + prefix + "XXXXXX";
    if (!::mkdtemp(path.data())) return {};
    return path;
}

void removeScratchDirectory(const std::string& path) {
    // Callers report errno after this runs, so it is restored.
    int err = errno;
    std::error_code ec;
    fs::remove_all(path, ec);
    errno = err;
}
