#include "sys/CaseFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

namespace {
std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool exists(const std::string& path) {
    // A name cut short at a NUL byte would stand for another file.
    if (path.find('\0') != std::string::npos) return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

DirHandle openDirectory(const std::string& dir) {
    return DirHandle(::opendir(dir.empty() ? "." : dir.c_str()), &::closedir);
}
} // namespace

std::string findFileNoCase(const std::string& path) {
    if (path.empty() || exists(path)) return path;
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return path;
    DirHandle d = openDirectory(dir);
    if (!d) return path;
    const std::string key = folded(name);
    std::string best;
    while (dirent* e = ::readdir(d.get())) {
        if (folded(e->d_name) == key && (best.empty() || best > e->d_name)) best = e->d_name;
    }
    return best.empty() ? path : dir + best;
}

NoCaseDirectory::NoCaseDirectory(std::string dir) : dir_(std::move(dir)) {
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
}

std::string NoCaseDirectory::find(const std::string& name) {
    std::string base = name.substr(name.find_last_of('/') + 1);
    return findPath(dir_ + base);
}

std::string NoCaseDirectory::findPath(const std::string& path) {
    if (path.empty() || exists(path)) return path;
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (dir != dir_) return findFileNoCase(path);
    std::string name = path.substr(dir.size());
    if (name.empty()) return path;
    if (!read_) {
        read_ = true;
        if (DirHandle d = openDirectory(dir_)) {
            while (dirent* e = ::readdir(d.get())) {
                auto [it, added] = byFoldedName_.try_emplace(folded(e->d_name), e->d_name);
                if (!added && it->second > e->d_name) it->second = e->d_name;
            }
        }
    }
    auto it = byFoldedName_.find(folded(name));
    return it == byFoldedName_.end() ? path : dir_ + it->second;
}
