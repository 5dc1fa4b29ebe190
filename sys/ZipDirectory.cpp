#include "sys/ZipDirectory.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uint32_t endSignature = 0x06054b50;
constexpr uint32_t end64Signature = 0x06064b50;
constexpr uint32_t locator64Signature = 0x07064b50;
constexpr uint32_t centralSignature = 0x02014b50;
constexpr size_t endSize = 22;
constexpr size_t locator64Size = 20;
constexpr size_t end64Size = 56;
constexpr size_t centralSize = 46;

// Little-endian fields at an offset the caller has checked.
uint16_t get16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}
uint32_t get32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(get16(b, at)) | static_cast<uint32_t>(get16(b, at + 2)) << 16;
}
uint64_t get64(std::string_view b, size_t at) {
    return static_cast<uint64_t>(get32(b, at)) | static_cast<uint64_t>(get32(b, at + 4)) << 32;
}

// The last end record whose comment reaches exactly to the end of the bytes; npos if none.
size_t findEnd(std::string_view b) {
    if (b.size() < endSize) return std::string_view::npos;
    for (size_t at = b.size() - endSize;; --at) {
        if (get32(b, at) == endSignature && at + endSize + get16(b, at + 20) == b.size()) return at;
        if (at == 0 || b.size() - at > endSize + 0xFFFF) break;
    }
    return std::string_view::npos;
}

ZipEntry::Kind kindOf(std::string_view name, uint16_t madeBy, uint32_t external) {
    uint8_t host = madeBy >> 8;
    // Unix (3) and Mac OS X (19) keep the file mode in the upper half of the attributes.
    uint32_t mode = (host == 3 || host == 19) ? external >> 16 : 0;
    if (mode != 0) {
        switch (mode & S_IFMT) {
        case 0: // permissions only: the kind is told below
        case S_IFREG:
            break;
        case S_IFDIR:
            return ZipEntry::directory;
        case S_IFLNK:
            return ZipEntry::symlink;
        default:
            return ZipEntry::special;
        }
    }
    if ((!name.empty() && name.back() == '/') || (external & 0x10)) return ZipEntry::directory;
    return ZipEntry::regular;
}

// Where the central directory ends in 'b' (where the end records begin), its size and how many
// entries it holds; false when the end records are missing.
bool findDirectory(std::string_view b, size_t& stop, uint64_t& size, uint64_t& count) {
    size_t end = findEnd(b);
    if (end == std::string_view::npos) return false;
    count = get16(b, end + 10);
    size = get32(b, end + 12);
    stop = end;
    // ZIP64: the locator just before the end record points to the larger end record, which lies
    // just before the locator. It is there whenever any field (also only the offset) overflowed.
    const bool zip64 = end >= locator64Size + end64Size &&
                       get32(b, end - locator64Size) == locator64Signature &&
                       get32(b, end - locator64Size - end64Size) == end64Signature;
    if (count == 0xFFFF || size == 0xFFFFFFFF || zip64) {
        if (!zip64) return false;
        size_t end64 = end - locator64Size - end64Size;
        count = get64(b, end64 + 32);
        size = get64(b, end64 + 40);
        stop = end64;
    }
    return true;
}

// The unpacked size in a ZIP64 extra field, which comes first in it when the directory's own
// field says 0xFFFFFFFF; without one the size is taken as the largest there is, so no limit
// passes it.
uint64_t zip64Size(std::string_view extra) {
    for (size_t at = 0; extra.size() - at >= 4;) {
        uint16_t id = get16(extra, at);
        size_t length = get16(extra, at + 2);
        if (length > extra.size() - at - 4) break;
        if (id == 0x0001 && length >= 8) return get64(extra, at + 4);
        at += 4 + length;
    }
    return UINT64_MAX;
}

bool readFrom(int fd, std::string& bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                            offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO; // the file became shorter while it was read
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

bool readZipDirectory(std::string_view b, std::vector<ZipEntry>& entries) {
    entries.clear();
    size_t stop = 0;
    uint64_t size = 0, count = 0;
    // The directory ends where the end records begin; counting back from there also finds it
    // when data was put in front of the archive.
    if (!findDirectory(b, stop, size, count) || size > stop) return false;
    size_t at = stop - static_cast<size_t>(size);
    std::vector<ZipEntry> found;
    for (uint64_t i = 0; i < count; ++i) {
        if (at + centralSize > stop || get32(b, at) != centralSignature) return false;
        uint16_t madeBy = get16(b, at + 4);
        uint16_t flags = get16(b, at + 8);
        size_t nameLength = get16(b, at + 28);
        size_t extraLength = get16(b, at + 30);
        size_t commentLength = get16(b, at + 32);
        uint32_t external = get32(b, at + 38);
        size_t next = at + centralSize + nameLength + extraLength + commentLength;
        if (next > stop) return false;
        ZipEntry e;
        e.name = std::string(b.substr(at + centralSize, nameLength));
        e.kind = kindOf(e.name, madeBy, external);
        e.encrypted = flags & 1;
        e.size = get32(b, at + 24);
        if (e.size == 0xFFFFFFFF)
            e.size = zip64Size(b.substr(at + centralSize + nameLength, extraLength));
        found.push_back(std::move(e));
        at = next;
    }
    entries = std::move(found);
    return true;
}

bool readZipDirectory(const std::string& path, std::vector<ZipEntry>& entries) {
    entries.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ok = false;
    }
    std::string bytes;
    bool isZip = false;
    if (ok) {
        // First the end of the file, where the end record lies (after at most 64 KiB of
        // comment), then as much from the end as the directory needs.
        auto fileSize = static_cast<size_t>(st.st_size);
        size_t tail = std::min(fileSize, endSize + 0xFFFF + locator64Size + end64Size);
        bytes.resize(tail);
        ok = readFrom(fd, bytes, static_cast<off_t>(fileSize - tail));
        size_t stop = 0;
        uint64_t size = 0, count = 0;
        if (ok && findDirectory(bytes, stop, size, count)) {
            // The directory may begin before the part read so far.
            uint64_t fromEnd = tail - stop + size;
            if (fromEnd <= fileSize) {
                bytes.resize(fromEnd);
                ok = readFrom(fd, bytes, static_cast<off_t>(fileSize - fromEnd));
                isZip = ok;
            }
        }
    }
    int err = errno;
    ::close(fd);
    if (!ok) {
        errno = err;
        return false;
    }
    errno = 0;
    return isZip && readZipDirectory(std::string_view(bytes), entries);
}
