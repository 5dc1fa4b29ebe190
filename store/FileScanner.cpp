#include "store/FileScanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileScanner::~TFileScanner() {
    close();
}

bool TFileScanner::open(const std::string& path, size_t bufferSize) {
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
    buf_.reset(new char[cap_]);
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
    buf_.reset();
    begin_ = end_ = 0;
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

bool TFileScanner::fill(size_t need) {
    if (end_ - begin_ >= need) return true;
    if (fd_ < 0 || eof_) return false;
    if (begin_ > 0) {
        std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        bufPos_ += static_cast<int64_t>(begin_);
        begin_ = 0;
    }
    while (end_ < need) {
        ssize_t n =
            ::pread(fd_, buf_.get() + end_, cap_ - end_, bufPos_ + static_cast<int64_t>(end_));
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
        std::memcpy(out + done, buf_.get() + begin_, take);
        begin_ += take;
        done += take;
    }
    return done;
}

size_t TFileScanner::getLine(char* out, size_t max) {
    size_t done = 0;
    while (done < max) {
        if (begin_ == end_ && !fill(1)) break;
        const char* p = buf_.get() + begin_;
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
        const char* p = buf_.get() + begin_;
        size_t avail = std::min(end_ - begin_, max);
        if (const void* nl = std::memchr(p, '\n', avail))
            return {p, static_cast<size_t>(static_cast<const char*>(nl) - p) + 1};
        if (avail == max || !fill(end_ - begin_ + 1))
            return {buf_.get() + begin_, std::min(end_ - begin_, max)};
    }
}

bool TFileScanner::skipLine() {
    for (;;) {
        if (begin_ == end_ && !fill(1)) return false;
        const char* p = buf_.get() + begin_;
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
    return std::memcmp(buf_.get() + begin_, prefix.data(), prefix.size()) == 0;
}

void TFileScanner::findLineStarting(std::string_view prefix) {
    const size_t k = prefix.size();
    for (;;) {
        // Here the position is at a line start; the prefix's bytes must be buffered to test it.
        if (!fill(k)) {
            begin_ = end_; // fewer than k bytes left: no line can begin with the prefix
            return;
        }
        if (std::memcmp(buf_.get() + begin_, prefix.data(), k) == 0) return;
        // Look for the next newline followed by the prefix inside what is buffered.
        const char* base = buf_.get();
        size_t i = begin_;
        bool insideLine = false;
        for (;;) {
            const void* nl = std::memchr(base + i, '\n', end_ - i);
            if (!nl) {
                begin_ = end_;
                insideLine = true; // the buffer ended inside a line
                break;
            }
            size_t start = static_cast<size_t>(static_cast<const char*>(nl) - base) + 1;
            if (end_ - start < k) {
                begin_ = start; // too few bytes to tell: refill from this line start
                break;
            }
            if (std::memcmp(base + start, prefix.data(), k) == 0) {
                begin_ = start;
                return;
            }
            i = start;
        }
        if (insideLine && !skipLine()) return;
    }
}
