#include "store/FileScanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {
constexpr size_t npos = static_cast<size_t>(-1);
constexpr size_t minWindow = 64 * 1024;
constexpr int64_t smallFile = 128 * 1024;

// Where a newline followed by 'prefix' first occurs in p[0, n), all of it inside: the index of
// the newline, or npos. 64 places are tested at once for the newline, the prefix's first byte
// and its last byte; only where all three agree are the bytes compared.
size_t findNewlineThen(const char* p, size_t n, std::string_view prefix) {
    const size_t k = prefix.size();
    if (n < k + 1) return npos;
    const size_t last = n - k - 1; // the last place a match can start
    size_t i = 0;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i first = _mm_set1_epi8(prefix[0]);
    const __m128i final = _mm_set1_epi8(prefix[k - 1]);
    auto candidates = [&](size_t at) {
        auto load = [&](size_t from) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        };
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(load(at), newline), _mm_cmpeq_epi8(load(at + 1), first)),
            _mm_cmpeq_epi8(load(at + k), final)))));
    };
    for (; i + 64 <= last + 1; i += 64) {
        _mm_prefetch(p + i + 2048, _MM_HINT_T0); // the bytes come from memory, not the cache
        uint64_t mask = candidates(i) | candidates(i + 16) << 16 | candidates(i + 32) << 32 |
                        candidates(i + 48) << 48;
        while (mask != 0) {
            const size_t at = i + static_cast<size_t>(__builtin_ctzll(mask));
            if (std::memcmp(p + at + 1, prefix.data(), k) == 0) return at;
            mask &= mask - 1;
        }
    }
#endif
    while (i <= last) {
        const void* nl = std::memchr(p + i, '\n', last + 1 - i);
        if (!nl) return npos;
        i = static_cast<size_t>(static_cast<const char*>(nl) - p);
        if (std::memcmp(p + i + 1, prefix.data(), k) == 0) return i;
        ++i;
    }
    return npos;
}
} // namespace

TFileScanner::~TFileScanner() {
    close();
}

bool TFileScanner::open(const std::string& path, size_t bufferSize, Access access) {
    close();
    // Non-blocking, so that a FIFO in the packet's place cannot hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = err;
        return false;
    }
    cap_ = std::max(bufferSize, minBufferSize);
    // A small file is read in one go: mapping it would cost more than copying it.
    if (access == Access::map && st.st_size <= smallFile) {
        access = Access::read;
        cap_ = std::clamp(static_cast<size_t>(st.st_size), minBufferSize, cap_);
    }
    if (access == Access::map) {
        // The window is whole pages, and large enough that remapping costs little.
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        cap_ = (std::max(cap_, minWindow) + page - 1) / page * page;
    } else {
        buf_.reset(new char[cap_]);
        data_ = buf_.get();
    }
    fd_ = fd;
    size_ = st.st_size;
    begin_ = end_ = 0;
    bufPos_ = 0;
    eof_ = failed_ = false;
    return true;
}

void TFileScanner::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    unmap();
    buf_.reset();
    data_ = nullptr;
    begin_ = end_ = 0;
}

void TFileScanner::unmap() {
    if (map_) ::munmap(map_, mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
}

void TFileScanner::seek(int64_t pos) {
    if (pos < 0) pos = 0;
    if (pos >= bufPos_ && pos <= bufPos_ + static_cast<int64_t>(end_)) {
        begin_ = static_cast<size_t>(pos - bufPos_);
        return;
    }
    bufPos_ = pos;
    begin_ = end_ = 0;
    eof_ = false;
}

bool TFileScanner::fillMapped(size_t need) {
    const int64_t pos = bufPos_ + static_cast<int64_t>(begin_);
    if (pos >= size_) {
        eof_ = true;
        return false;
    }
    // A window from the page holding the position, at least 'need' bytes past it.
    const int64_t page = ::sysconf(_SC_PAGESIZE);
    const int64_t start = pos / page * page;
    const int64_t want =
        std::max(static_cast<int64_t>(cap_), pos - start + static_cast<int64_t>(need));
    const size_t length = static_cast<size_t>(std::min(want, size_ - start));
    unmap();
    void* m = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, start);
    if (m == MAP_FAILED) {
        // Read it instead, from here on.
        buf_.reset(new char[cap_]);
        data_ = buf_.get();
        bufPos_ = pos;
        begin_ = end_ = 0;
        return fill(need);
    }
    map_ = m;
    mapLength_ = length;
    data_ = static_cast<char*>(m);
    bufPos_ = start;
    begin_ = static_cast<size_t>(pos - start);
    end_ = length;
    if (end_ - begin_ >= need) return true;
    eof_ = true;
    return false;
}

bool TFileScanner::fill(size_t need) {
    if (end_ - begin_ >= need) return true;
    if (fd_ < 0 || eof_) return false;
    if (!buf_) return fillMapped(need);
    if (begin_ > 0) {
        std::memmove(data_, data_ + begin_, end_ - begin_);
        end_ -= begin_;
        bufPos_ += static_cast<int64_t>(begin_);
        begin_ = 0;
    }
    while (end_ < need) {
        ssize_t n = ::pread(fd_, data_ + end_, cap_ - end_, bufPos_ + static_cast<int64_t>(end_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) failed_ = true;
            eof_ = true;
            return false;
        }
        end_ += static_cast<size_t>(n);
    }
    return true;
}

bool TFileScanner::atEnd() {
    return !fill(1);
}

size_t TFileScanner::read(char* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        if (begin_ == end_ && !fill(1)) break;
        size_t take = std::min(end_ - begin_, n - done);
        std::memcpy(out + done, data_ + begin_, take);
        begin_ += take;
        done += take;
    }
    return done;
}

size_t TFileScanner::getLine(char* out, size_t max) {
    size_t done = 0;
    while (done < max) {
        if (begin_ == end_ && !fill(1)) break;
        const char* p = data_ + begin_;
        size_t avail = std::min(end_ - begin_, max - done);
        const void* nl = std::memchr(p, '\n', avail);
        size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - p) + 1 : avail;
        std::memcpy(out + done, p, take);
        begin_ += take;
        done += take;
        if (nl) break;
    }
    return done;
}

std::string_view TFileScanner::peekLine(size_t max) {
    for (;;) {
        if (begin_ == end_ && !fill(1)) return {};
        const char* p = data_ + begin_;
        size_t avail = std::min(end_ - begin_, max);
        if (const void* nl = std::memchr(p, '\n', avail))
            return {p, static_cast<size_t>(static_cast<const char*>(nl) - p) + 1};
        if (avail == max || !fill(end_ - begin_ + 1))
            return {data_ + begin_, std::min(end_ - begin_, max)};
    }
}

bool TFileScanner::skipLine() {
    for (;;) {
        if (begin_ == end_ && !fill(1)) return false;
        const char* p = data_ + begin_;
        const void* nl = std::memchr(p, '\n', end_ - begin_);
        if (nl) {
            begin_ += static_cast<size_t>(static_cast<const char*>(nl) - p) + 1;
            return true;
        }
        begin_ = end_;
    }
}

bool TFileScanner::startsWith(std::string_view prefix) {
    if (!fill(prefix.size())) return false;
    return std::memcmp(data_ + begin_, prefix.data(), prefix.size()) == 0;
}

void TFileScanner::findLineStarting(std::string_view prefix) {
    const size_t k = prefix.size();
    for (;;) {
        // Here the position is at a line start; the prefix's bytes must be buffered to test it.
        if (!fill(k)) {
            begin_ = end_; // fewer than k bytes left: no line can begin with the prefix
            return;
        }
        if (std::memcmp(data_ + begin_, prefix.data(), k) == 0) return;
        const size_t at = findNewlineThen(data_ + begin_, end_ - begin_, prefix);
        if (at != npos) {
            begin_ += at + 1;
            return;
        }
        // None in what is buffered. A line starting in the last k bytes may still match once
        // more is there: go on from the last such line start, or past the line the buffer ends in.
        const size_t tail = std::min(k, end_ - begin_);
        if (const void* nl = ::memrchr(data_ + end_ - tail, '\n', tail)) {
            begin_ = static_cast<size_t>(static_cast<const char*>(nl) - data_) + 1;
            continue;
        }
        begin_ = end_;
        if (!skipLine()) return;
    }
}
