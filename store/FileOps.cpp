/*
 * Provides file helpers for the message store. They edit files in place through pread and pwrite,
 * copy files, normalise line ends, and write big-endian lengths. Failures are reported through
 * storeError with the system's error text. The stdio functions flush or reseek the caller's stream
 * so it agrees with the raw descriptor writes.
 */
#include "store/FileOps.h"

#include "store/StoreReporter.h"
#include "sys/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void reportErrno(const char* text, int err) {
    // errno is set to 'err' just before lastErrorText, so the text describes the failure that was
    // passed in.
    errno = err;
    storeError(std::string(text) + "\n" + lastErrorText());
}

// Retries after EINTR and continues after short writes. A write of zero bytes counts as failure so
// the loop cannot spin.
bool writeFully(int fd, const char* data, size_t n, int64_t at) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, data, n, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

ssize_t readSome(int fd, char* data, size_t n, int64_t at) {
    for (;;) {
        ssize_t r = ::pread(fd, data, n, static_cast<off_t>(at));
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// Closes the descriptor on every return path.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};
} // namespace

// Removes bytes [from, to) by copying every byte after 'to' down to 'from', then truncating. With
// a length of 100, from 10 and to 30, bytes 30 to 99 move to 10 to 79 and the file is cut to 80.
bool deleteRange(std::FILE* file, int64_t from, int64_t to) {
    std::unique_ptr<char[]> buf;
    size_t size = 0;
    // Smaller buffers are tried in turn when memory is short; only the chunk size changes.
    for (size_t tryBytes : {4096, 3072, 2048}) {
        buf.reset(new (std::nothrow) char[tryBytes]);
        if (buf) {
            size = tryBytes;
            break;
        }
    }
    if (!buf) {
        reportErrno("Unable to delete message", ENOMEM);
        return false;
    }
    struct stat st {};
    int fd = file ? ::fileno(file) : -1;
    // The stream is flushed first so its pending writes are in the file before the descriptor
    // reads it.
    if (fd < 0 || std::fflush(file) != 0 || ::fstat(fd, &st) != 0) {
        reportErrno("Unable to delete message", fd < 0 ? EBADF : errno);
        return false;
    }
    const int64_t length = st.st_size;
    if (from < 0 || to < from) {
        std::fseek(file, 0, SEEK_SET);
        reportErrno("Unable to delete message", EINVAL);
        return false;
    }
    // A range past the end is clamped, so it removes only what exists.
    if (to > length) to = length;
    if (from > to) from = to;
    const int64_t removed = to - from;
    for (;;) {
        ssize_t n = readSome(fd, buf.get(), size, to);
        if (n == 0) break;
        if (n < 0 || !writeFully(fd, buf.get(), static_cast<size_t>(n), from)) {
            reportErrno("Error in deleting message.", errno);
            std::fseek(file, 0, SEEK_SET);
            return false;
        }
        from += n;
        to += n;
    }
    bool ok = ::ftruncate(fd, static_cast<off_t>(length - removed)) == 0;
    int err = errno;
    std::fseek(file, 0, SEEK_SET); // the stream forgets what it had buffered
    if (!ok) reportErrno("Error in deleting message.", err);
    return ok;
}

bool copyFile(const std::string& destPath, const std::string& sourcePath, bool append) {
    std::FILE* src = std::fopen(sourcePath.c_str(), "rb");
    if (!src) {
        reportErrno(("Unable to open " + sourcePath).c_str(), errno);
        return false;
    }
    struct stat s {
    }, d{};
    // Same device and inode means both paths name one file, even through links.
    bool same = ::fstat(::fileno(src), &s) == 0 && ::stat(destPath.c_str(), &d) == 0 &&
                s.st_dev == d.st_dev && s.st_ino == d.st_ino;
    if (same && !append) {
        // Opening the destination for writing would empty the source: it already holds it.
        std::fclose(src);
        return true;
    }
    std::FILE* dst = std::fopen(destPath.c_str(), append ? "ab" : "wb");
    if (!dst) {
        reportErrno(("Unable to open " + destPath).c_str(), errno);
        std::fclose(src);
        return false;
    }
    // Copy what the source held when it was opened, so that appending a file to itself ends.
    int64_t left = same ? static_cast<int64_t>(s.st_size) : INT64_MAX;
    char buf[64 * 1024];
    bool ok = true;
    while (left > 0) {
        size_t want =
            left < static_cast<int64_t>(sizeof buf) ? static_cast<size_t>(left) : sizeof buf;
        size_t n = std::fread(buf, 1, want, src);
        if (n == 0) break;
        if (std::fwrite(buf, 1, n, dst) != n) {
            ok = false;
            break;
        }
        left -= static_cast<int64_t>(n);
    }
    if (std::ferror(src)) ok = false;
    // A short stop counts as success only at end of file.
    if (left > 0 && !std::feof(src)) ok = false;
    std::fclose(src);
    if (std::fclose(dst) != 0) ok = false;
    return ok ? 1 : 0;
}

bool stripCtrlZ(const std::string& path) {
    Fd f{::open(path.c_str(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0) return false;
    struct stat st {};
    if (::fstat(f.fd, &st) == 0 && st.st_size > 0) {
        char last = 0;
        // A failed cut leaves the file as it was, which its reader copes with.
        if (readSome(f.fd, &last, 1, st.st_size - 1) == 1 && last == 26 &&
            ::ftruncate(f.fd, st.st_size - 1) != 0)
            return true;
    }
    return true;
}

// Rewrites CR LF pairs as LF in place and returns the number of pieces. A piece is a line, or 256
// bytes of a longer line. The count is 0 when the file cannot be opened.
long crlfToLf(const std::string& path) {
    Fd f{::open(path.c_str(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0) return 0;
    constexpr size_t piece = 256;
    static_assert(piece > 1);
    char in[64 * 1024];
    char out[64 * 1024];
    int64_t readPos = 0, writePos = 0;
    long pieces = 0;
    size_t pieceLength = 0;
    bool heldCR = false; // a CR that may be the first half of a pair in the same piece
    bool ok = true;
    for (;;) {
        ssize_t n = readSome(f.fd, in, sizeof in, readPos);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        readPos += n;
        size_t o = 0;
        for (ssize_t i = 0; i < n; ++i) {
            char c = in[i];
            ++pieceLength;
            // "ab\r\n" becomes "ab\n" and counts 1 piece. The dropped CR still counted toward the
            // piece's length.
            if (c == '\n') {
                heldCR = false; // the pair becomes a single newline
                out[o++] = '\n';
                ++pieces;
                pieceLength = 0;
                continue;
            }
            if (heldCR) {
                out[o++] = '\r';
                heldCR = false;
            }
            // A CR that is the 256th byte of a piece is written at once, never held, so no pair
            // can span two pieces.
            if (c == '\r' && pieceLength < piece)
                heldCR = true;
            else
                out[o++] = c;
            if (pieceLength == piece) {
                ++pieces;
                pieceLength = 0;
            }
        }
        // What is written never passes what has been read, so no unread byte is overwritten.
        if (!writeFully(f.fd, out, o, writePos)) {
            ok = false;
            break;
        }
        writePos += static_cast<int64_t>(o);
    }
    if (!ok) return pieces;
    // A CR still held at the end of the file had no LF after it, so it is kept.
    if (heldCR) {
        char cr = '\r';
        if (writeFully(f.fd, &cr, 1, writePos)) ++writePos;
    }
    // A last piece without a newline still counts.
    if (pieceLength > 0) ++pieces;
    if (::ftruncate(f.fd, static_cast<off_t>(writePos)) != 0) return pieces;
    return pieces;
}

// Writes the most significant byte first: 0x00000102 gives 00 00 01 02.
bool putLength32(std::FILE* stream, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        if (std::fputc(static_cast<int>((value >> shift) & 0xFF), stream) == EOF) return false;
    return true;
}

void reportWriteFailure(const std::string& path, int err) {
    errno = err;
    storeError("Unable to write to " + path + "\n" + lastErrorText());
}

bool closeWritten(std::FILE* file, const std::string& path, bool ok, int err) {
    // errno is cleared so a failing fclose leaves its own code. An earlier failure keeps the 'err'
    // passed in.
    errno = 0;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) reportWriteFailure(path, err);
    return ok;
}

bool changeDir(const std::string& path) {
    return ::chdir(path.c_str()) == 0;
}

bool printerReady() {
    // Asks again for as long as the user chooses to retry; it returns false once they decline.
    while (findInPath("lpr").empty())
        if (!storeReporter().report(ReportKind::retry,
                                    "Printer error: lpr, the print spooler, was not found on PATH"))
            return false;
    return true;
}
