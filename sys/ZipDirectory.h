// The list of entries of a ZIP archive, read from its central directory: names and what kind of
// file each entry would become when unpacked. Used to decide what may be unpacked before any
// unpacker sees the archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ZipEntry {
    enum Kind { regular, directory, symlink, special };
    std::string name; // as stored: bytes, '/' separated
    Kind kind = regular;
    bool encrypted = false;
    uint64_t size = 0; // the size unpacked, as the directory states it (ZIP64 sizes included)
};

// The entries of the archive whose last bytes (at least its central directory and what follows
// it) are 'bytes'. False when no central directory can be found or it is cut off; 'entries' is
// then empty.
bool readZipDirectory(std::string_view bytes, std::vector<ZipEntry>& entries);

// The same for a file. False with errno set when it cannot be read, false with errno 0 when it
// is no ZIP archive.
bool readZipDirectory(const std::string& path, std::vector<ZipEntry>& entries);
