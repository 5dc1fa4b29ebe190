#include "launcher/MemoryImage.h"

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Everything here reaches the kernel through syscall(): the sanitizers intercept the libc
// wrappers, and their checks would read memory that is swapped out (or poisoned heap we copy).

namespace {

thread_local int tlsMarker = 0;

// The work area: the text of /proc/self/maps, the mappings, the runs, the residency vector.
constexpr size_t mapsTextSize = 16u << 20;
constexpr size_t maxMaps = 65536;
constexpr size_t vecPages = 65536;
constexpr size_t maxRuns = 2u << 20;
// Bytes of the thread's control block above the thread pointer that stay: glibc's thread
// descriptor is about 2.3 kB (the kernel writes into it: rseq, the robust futex list).
constexpr uintptr_t threadBlockSize = 8192;
constexpr size_t areaSize = mapsTextSize + maxMaps * sizeof(MemoryImage::Range) + vecPages +
                            maxRuns * sizeof(MemoryImage::Range);

// One record before every run: its address and its length, 64 bits each, little-endian.
struct Record {
    unsigned char bytes[16];
};

windowCode Record makeRecord(uint64_t addr, uint64_t size) {
    Record r{};
    for (int i = 0; i < 8; ++i) {
        r.bytes[i] = static_cast<unsigned char>(addr >> (8 * i));
        r.bytes[8 + i] = static_cast<unsigned char>(size >> (8 * i));
    }
    return r;
}

windowCode bool sameRecord(const Record& a, const Record& b) {
    for (int i = 0; i < 16; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

bool parseHex(const char*& p, const char* end, uintptr_t& v) {
    v = 0;
    const char* start = p;
    for (; p < end; ++p) {
        char c = *p;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) break;
        v = v * 16 + static_cast<uintptr_t>(d);
    }
    return p > start;
}

void skipField(const char*& p, const char* end) {
    while (p < end && *p != ' ')
        ++p;
    while (p < end && *p == ' ')
        ++p;
}

bool startsWith(const char* p, const char* end, const char* s) {
    for (; *s; ++s, ++p)
        if (p >= end || *p != *s) return false;
    return true;
}

// Reads a whole /proc file into buf; returns its length or -1.
long readProcFile(const char* path, char* buf, size_t size) {
    long fd = syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t used = 0;
    while (used < size) {
        long n = syscall(SYS_read, fd, buf + used, size - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            syscall(SYS_close, fd);
            return n < 0 ? -1 : static_cast<long>(used);
        }
        used += static_cast<size_t>(n);
    }
    syscall(SYS_close, fd);
    return -1; // did not fit
}

windowCode bool writeAll(int fd, const void* buf, uint64_t size, uint64_t& offset) {
    const char* p = static_cast<const char*>(buf);
    while (size > 0) {
        long n = syscall(SYS_pwrite64, fd, p, size > (1u << 30) ? (1u << 30) : size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<uint64_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

windowCode bool readAll(int fd, void* buf, uint64_t size, uint64_t& offset) {
    char* p = static_cast<char*>(buf);
    while (size > 0) {
        long n = syscall(SYS_pread64, fd, p, size > (1u << 30) ? (1u << 30) : size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false; // 0: the file ends early
        p += n;
        size -= static_cast<uint64_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

} // namespace

MemoryImage::~MemoryImage() {
    if (area_) munmap(area_, areaSize_);
}

bool MemoryImage::addMapping(const Range& r) {
    // keep_ is sorted by start; kept stretches may overlap one another.
    uintptr_t at = r.start;
    for (size_t i = 0; i < keepCount_ && at < r.end; ++i) {
        if (keep_[i].end <= at || keep_[i].start >= r.end) continue;
        if (keep_[i].start > at) {
            if (mapCount_ == maxMaps) return false;
            maps_[mapCount_++] = Range{at, keep_[i].start};
        }
        if (keep_[i].end > at) at = keep_[i].end;
    }
    if (at < r.end) {
        if (mapCount_ == maxMaps) return false;
        maps_[mapCount_++] = Range{at, r.end};
    }
    return true;
}

bool MemoryImage::scan() {
    pageSize_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (!area_) {
        void* p = mmap(nullptr, areaSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return false;
        area_ = static_cast<char*>(p);
        areaSize_ = areaSize;
        maps_ = reinterpret_cast<Range*>(area_ + mapsTextSize);
        vec_ = reinterpret_cast<unsigned char*>(maps_ + maxMaps);
        runs_ = reinterpret_cast<Range*>(vec_ + vecPages);
        runCapacity_ = maxRuns;
    }
    mapCount_ = runCount_ = 0;
    bytes_ = 0;

    // What the code running while the image is out needs: its stack, the thread's control
    // block with the static thread-local storage below it (errno among it), and the work area.
    // They are cut out of the mappings page by page rather than by leaving out the mappings
    // that hold them: the kernel merges neighbouring anonymous mappings, so the control block's
    // small mapping may have become one with hundreds of megabytes of the program's memory.
    // The stack is left out with its whole mapping: the window's calls go deeper into it.
    int onStack = 0;
    stack_ = reinterpret_cast<uintptr_t>(&onStack);
    auto pageDown = [this](uintptr_t a) { return a & ~(uintptr_t{pageSize_} - 1); };
    auto pageUp = [&](uintptr_t a) { return pageDown(a + pageSize_ - 1); };
    uintptr_t tp = reinterpret_cast<uintptr_t>(reinterpret_cast<const void*>(pthread_self()));
    uintptr_t tlsLow = tp, tlsHigh = tp + threadBlockSize;
    const void* used[] = {&errno, &tlsMarker};
    for (const void* p : used) {
        auto a = reinterpret_cast<uintptr_t>(p);
        if (a < tlsLow) tlsLow = a;
        if (a + sizeof(int) > tlsHigh) tlsHigh = a + sizeof(int);
    }
    keepCount_ = 0;
    keep_[keepCount_++] = Range{pageDown(tlsLow), pageUp(tlsHigh)};
    keep_[keepCount_++] =
        Range{reinterpret_cast<uintptr_t>(area_), reinterpret_cast<uintptr_t>(area_) + areaSize_};
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow stays: its checks of the stack run all the time.
    size_t scale = 0, offset = 0;
    __asan_get_shadow_mapping(&scale, &offset);
    keep_[keepCount_++] =
        Range{pageDown(offset), pageUp(offset + ((uintptr_t{1} << 47) >> scale) + 1)};
#endif
    for (size_t i = 1; i < keepCount_; ++i)
        for (size_t j = i; j > 0 && keep_[j].start < keep_[j - 1].start; --j) {
            Range t = keep_[j];
            keep_[j] = keep_[j - 1];
            keep_[j - 1] = t;
        }

    // Other threads would run on a heap that is not there.
    long n = readProcFile("/proc/self/status", area_, mapsTextSize);
    if (n < 0) return false;
    for (const char* p = area_; p < area_ + n; ++p) {
        if ((p == area_ || p[-1] == '\n') && startsWith(p, area_ + n, "Threads:")) {
            p += 8;
            while (p < area_ + n && (*p == ' ' || *p == '\t'))
                ++p;
            if (!startsWith(p, area_ + n, "1\n")) return false;
        }
    }

    n = readProcFile("/proc/self/maps", area_, mapsTextSize);
    if (n < 0) return false;
    const char* end = area_ + n;
    for (const char* p = area_; p < end;) {
        const char* eol = p;
        while (eol < end && *eol != '\n')
            ++eol;
        Range r{};
        const char* q = p;
        bool ok = parseHex(q, eol, r.start) && q < eol && *q++ == '-' && parseHex(q, eol, r.end);
        while (q < eol && *q == ' ')
            ++q;
        const char* perms = q;
        skipField(q, eol); // perms
        skipField(q, eol); // offset
        skipField(q, eol); // device
        uintptr_t inode = 0;
        while (q < eol && *q >= '0' && *q <= '9')
            inode = inode * 10 + static_cast<uintptr_t>(*q++ - '0');
        while (q < eol && *q == ' ')
            ++q;
        bool anonymous = inode == 0 &&
                         (q == eol || startsWith(q, eol, "[heap]") || startsWith(q, eol, "[anon:"));
        bool stack = r.start <= stack_ && stack_ < r.end;
        if (ok && eol - perms >= 4 && perms[0] == 'r' && perms[1] == 'w' && perms[3] == 'p' &&
            anonymous && !stack && !addMapping(r))
            return false;
        p = eol + 1;
    }
    return true;
}

bool MemoryImage::resident(uintptr_t start, size_t pages) const {
    return syscall(SYS_mincore, start, pages * pageSize_, vec_) == 0;
}

// Calls visit(start, end) for every run of resident pages, in address order; a run is cut where
// a residency query ends. A mapping gone since the scan is passed over.
template <class Visit> bool MemoryImage::forEachRun(Visit visit) const {
    for (size_t m = 0; m < mapCount_; ++m) {
        for (uintptr_t at = maps_[m].start; at < maps_[m].end;) {
            size_t pages = (maps_[m].end - at) / pageSize_;
            if (pages > vecPages) pages = vecPages;
            if (!resident(at, pages)) break;
            size_t i = 0;
            while (i < pages) {
                if (!(vec_[i] & 1)) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < pages && (vec_[j] & 1))
                    ++j;
                if (!visit(at + i * pageSize_, at + j * pageSize_)) return false;
                i = j;
            }
            at += pages * pageSize_;
        }
    }
    return true;
}

uint64_t MemoryImage::imageSize() const {
    uint64_t size = sizeof(Record);
    forEachRun([&](uintptr_t s, uintptr_t e) {
        size += sizeof(Record) + (e - s);
        return true;
    });
    return size;
}

bool MemoryImage::write(int fd) {
    runCount_ = 0;
    bytes_ = 0;
    uint64_t offset = 0;
    bool ok = forEachRun([&](uintptr_t s, uintptr_t e) {
        if (runCount_ == runCapacity_) return false;
        Record rec = makeRecord(s, e - s);
        if (!writeAll(fd, &rec, sizeof rec, offset) ||
            !writeAll(fd, reinterpret_cast<const void*>(s), e - s, offset))
            return false;
        runs_[runCount_++] = Range{s, e};
        bytes_ += e - s;
        return true;
    });
    Record last = makeRecord(0, 0);
    return ok && writeAll(fd, &last, sizeof last, offset);
}

void MemoryImage::release() {
    for (size_t i = 0; i < runCount_; ++i)
        syscall(SYS_madvise, runs_[i].start, runs_[i].end - runs_[i].start, MADV_DONTNEED);
    // Of the work area only the list of runs is needed until the image is back.
    syscall(SYS_madvise, area_, reinterpret_cast<char*>(runs_) - area_, MADV_DONTNEED);
}

bool MemoryImage::readBack(int fd) {
    uint64_t offset = 0;
    for (size_t i = 0; i <= runCount_; ++i) {
        Record rec{};
        if (!readAll(fd, &rec, sizeof rec, offset)) return false;
        uint64_t wantAddr = i < runCount_ ? runs_[i].start : 0;
        uint64_t wantSize = i < runCount_ ? runs_[i].end - runs_[i].start : 0;
        if (!sameRecord(rec, makeRecord(wantAddr, wantSize))) return false;
        if (i < runCount_ &&
            !readAll(fd, reinterpret_cast<void*>(runs_[i].start), wantSize, offset))
            return false;
    }
    return true;
}
