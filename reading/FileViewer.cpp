#include "reading/FileViewer.h"

#include "sys/TextCut.h"
#include "ui/DrawBuffer.h"
#include "ui/Memory.h"
#include "ui/MsgBox.h"
#include "ui/platform/ScreenCell.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// At most this many line marks: 512 KB, whatever the file's size.
constexpr size_t maxMarks = 65536;

// Reads line pieces from a byte offset on through a buffer of its own.
class PieceReader {
  public:
    PieceReader(int fd, int64_t offset) : fd_(fd), offset_(offset) {}

    // The next piece and its end; false at the end of the file or on a read error.
    bool next(std::string& piece) {
        if (!atEnd_ && buffer_.size() - start_ < maxViewerLine + 2) refill();
        if (start_ == buffer_.size()) return false;
        size_t taken = takeLinePiece(std::string_view(buffer_).substr(start_), piece);
        start_ += taken;
        offset_ += static_cast<int64_t>(taken);
        return true;
    }
    // Where the next piece starts.
    int64_t offset() const { return offset_; }

  private:
    void refill() {
        buffer_.erase(0, start_);
        start_ = 0;
        size_t have = buffer_.size();
        buffer_.resize(have + chunk);
        int64_t at = offset_ + static_cast<int64_t>(have);
        ssize_t n;
        do
            n = ::pread(fd_, buffer_.data() + have, chunk, at);
        while (n < 0 && errno == EINTR);
        // The end, or a read error: the lines stop there.
        if (n <= 0) {
            atEnd_ = true;
            n = 0;
        }
        buffer_.resize(have + static_cast<size_t>(n));
    }

    static constexpr size_t chunk = 64 * 1024;
    int fd_;
    int64_t offset_;
    std::string buffer_;
    size_t start_ = 0;
    bool atEnd_ = false;
};
} // namespace

size_t takeLinePiece(std::string_view text, std::string& piece) {
    size_t newline = text.substr(0, maxViewerLine + 1).find('\n');
    size_t length;
    if (newline != std::string_view::npos && newline <= maxViewerLine) {
        length = newline;
    } else {
        length = cutText(text, maxViewerLine).size();
        // A piece made only of a broken or unfinished sequence still moves on.
        if (length == 0) length = std::min(text.size(), maxViewerLine);
    }
    size_t taken = length;
    // "\r\n" after a full piece ends the line too.
    if (taken < text.size() && text[taken] == '\r' && taken + 1 < text.size() &&
        text[taken + 1] == '\n')
        ++taken;
    if (taken < text.size() && text[taken] == '\n') {
        ++taken;
        if (length > 0 && text[length - 1] == '\r') --length;
    }
    piece.assign(text.substr(0, length));
    return taken;
}

TFileViewer::TFileViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                         const std::string& aFileName)
    : TScroller(bounds, aHScrollBar, aVScrollBar) {
    growMode = gfGrowHiX | gfGrowHiY;
    fileName = aFileName;
    readFile();
}

TFileViewer::~TFileViewer() {
    if (fd_ >= 0) ::close(fd_);
}

void TFileViewer::readFile() {
    // Not blocking: a pipe without a writer must not hang the program before it is refused.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    const char* why = nullptr;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "Not a regular file"; // a device or a pipe never ends
    if (why) {
        messageBox(mfError | mfOKButton, "Unable to open %s\n%s", fileName.c_str(), why);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        isValid = false;
        setLimit(0, 0);
        return;
    }
    // One pass counts the lines and marks where some of them start; nothing of the text stays.
    PieceReader in(fd_, 0);
    std::string piece;
    while (!lowMemory() && lines_ < INT_MAX) {
        int64_t start = in.offset();
        if (!in.next(piece)) break;
        if (lines_ % markStep_ == 0) {
            marks_.push_back(start);
            if (marks_.size() > maxMarks) {
                for (size_t k = 0; 2 * k < marks_.size(); ++k)
                    marks_[k] = marks_[2 * k];
                marks_.resize((marks_.size() + 1) / 2);
                markStep_ *= 2;
            }
        }
        // A piece is never wider than it is long.
        if (static_cast<int>(piece.size()) > longest_)
            longest_ = std::max(longest_, textWidth(piece));
        ++lines_;
    }
    isValid = true;
    setLimit(longest_, lines_);
}

std::vector<std::string> TFileViewer::readLines(int first, int count) {
    std::vector<std::string> out;
    if (fd_ < 0 || first < 0 || first >= lines_ || count <= 0) return out;
    // From the nearest known start at or before the first line.
    int line = first / markStep_ * markStep_;
    int64_t offset = marks_[static_cast<size_t>(first / markStep_)];
    if (cursorLine_ <= first && cursorLine_ > line) {
        line = cursorLine_;
        offset = cursorOffset_;
    }
    PieceReader in(fd_, offset);
    std::string piece;
    while (line < first) {
        if (!in.next(piece)) return out; // the file got shorter
        ++line;
    }
    cursorLine_ = first;
    cursorOffset_ = in.offset();
    while (static_cast<int>(out.size()) < count && in.next(piece))
        out.push_back(piece);
    return out;
}

void TFileViewer::draw() {
    if (shownFirst_ != delta.y || static_cast<int>(shown_.size()) < size.y) {
        shown_ = readLines(delta.y, size.y);
        shownFirst_ = delta.y;
    }
    auto color = static_cast<uint8_t>(getColor(1));
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        b.moveChar(0, ' ', color, size.x);
        // Scrolled by columns: a wide character cut at the left edge shows as a blank.
        if (static_cast<size_t>(y) < shown_.size())
            b.moveStr(-delta.x, shown_[static_cast<size_t>(y)], color, size.x + delta.x);
        writeLine(0, y, size.x, 1, b);
    }
}

void TFileViewer::setState(uint16_t aState, bool enable) {
    TScroller::setState(aState, enable);
    if (enable && (aState & sfExposed)) setLimit(limit.x, limit.y);
}

bool TFileViewer::valid(uint16_t) {
    return isValid;
}
