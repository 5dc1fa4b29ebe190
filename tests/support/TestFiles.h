// Files for the tests: a scratch directory removed with its contents, and whole files read and
// written in one call.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testfiles {

// A new directory under /tmp whose name starts with 'prefix'.
inline std::string makeScratchDir(const std::string& prefix = "kvtest") {
    std::string name = "/tmp/" + prefix + "XXXXXX";
    return std::string(::mkdtemp(name.data()));
}

// A scratch directory for the life of the object.
struct TempDir {
    std::filesystem::path path{makeScratchDir()};
    TempDir() = default;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::string str() const { return path.string(); }
};

// The whole file; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with the bytes.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace testfiles
