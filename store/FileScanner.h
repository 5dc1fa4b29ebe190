// TFileScanner: reads a file forward through one large buffer, or through a window of it mapped
// into memory, handing out lines and byte runs without an allocation per line, and seeking inside
// the buffer when it can. Never writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TFileScanner {
  public:
    static constexpr size_t defaultBufferSize = 256 * 1024;
    static constexpr size_t minBufferSize = 16;

    // How the bytes come in: read into the buffer, or seen in place through a window mapped over
    // the file (the buffer size is the window's), which spares copying them. A file cut short by
    // another program while mapped would fault: map only files no one else writes meanwhile.
    enum class Access { read, map };

    TFileScanner() = default;
    ~TFileScanner();
    TFileScanner(const TFileScanner&) = delete;
    TFileScanner& operator=(const TFileScanner&) = delete;

    // Opens a regular file for reading; false with errno set otherwise (a directory gives
    // EISDIR, any other kind of file EINVAL). A small file, or one that cannot be mapped, is read.
    bool open(const std::string& path, size_t bufferSize = defaultBufferSize,
              Access access = Access::read);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // The file's size when it was opened.
    int64_t size() const { return size_; }
    int64_t tell() const { return bufPos_ + static_cast<int64_t>(begin_); }
    // Moves to an absolute position (0 or more); reading past the end finds nothing.
    void seek(int64_t pos);
    // True when no byte is left at the current position.
    bool atEnd();
    // True when a read of the file failed (the scan then ends as at the end of the file).
    bool failed() const { return failed_; }

    // Up to n bytes; fewer at the end of the file.
    size_t read(char* out, size_t n);
    // As fgets: at most 'max' bytes, up to and including the first newline. 0 at the end.
    size_t getLine(char* out, size_t max);
    // The next line in the buffer without copying or moving: as getLine, at most 'max' bytes
    // (no more than capacity()), up to and including the first newline; empty at the end. The
    // view lasts until the next call that reads, moves or fills; advance() then passes it.
    std::string_view peekLine(size_t max);
    void advance(size_t n) { begin_ += n; }
    // Every byte buffered from the current position, at least 'atLeast' (no more than
    // capacity()) unless the file ends first. The view lasts as peekLine's does.
    std::string_view buffered(size_t atLeast) {
        fill(atLeast < cap_ ? atLeast : cap_);
        return {data_ + begin_, end_ - begin_};
    }
    size_t capacity() const { return cap_; }
    // Moves past the next newline; false when the file ended before one was found.
    bool skipLine();
    // Whether the bytes at the current position begin with 'prefix' (at most 16 bytes).
    bool startsWith(std::string_view prefix);
    // Moves to the start of the next line that begins with 'prefix' (1 to 16 bytes), looking
    // at the current position first; when there is none, to the end of the file. The current
    // position must be at the start of a line. Lines between are never looked at one by one.
    void findLineStarting(std::string_view prefix);

  private:
    // Makes at least 'need' bytes available from the current position unless the file ends
    // first; false when fewer are there.
    bool fill(size_t need);
    bool fillMapped(size_t need);
    void unmap();

    int fd_ = -1;
    char* data_ = nullptr; // the buffer, or the mapped window
    std::unique_ptr<char[]> buf_;
    void* map_ = nullptr;
    size_t mapLength_ = 0;
    size_t cap_ = 0;
    size_t begin_ = 0;   // current position inside the buffer
    size_t end_ = 0;     // end of the valid bytes
    int64_t bufPos_ = 0; // file position of buf_[0]
    int64_t size_ = 0;
    bool eof_ = false; // the last read reached the end of the file
    bool failed_ = false;
};
