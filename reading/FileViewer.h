// TFileViewer: a read-only scroller over the lines of a text file; lines longer than 256 bytes
// continue as further lines, so nothing is lost. The file is read by pages as the view needs
// them, never whole: what it holds does not grow with the file.
#pragma once

#include "ui/Scroller.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The longest piece of a line the viewer keeps as one line.
constexpr size_t maxViewerLine = 256;

// Splits off the next line piece from 'text' (the unread bytes, at least maxViewerLine + 2 of them
// unless the file ends sooner): at most maxViewerLine bytes, never inside a UTF-8 character,
// stopping before a newline. The newline after the piece is taken with it, and a carriage return
// before that newline is dropped. Returns the number of bytes taken; 0 only when 'text' is empty.
size_t takeLinePiece(std::string_view text, std::string& piece);

class TFileViewer : public TScroller {
  public:
    // Opens the file and counts its lines; a file that cannot be opened, or is no regular file
    // (a directory, a device, a pipe), is reported and leaves the viewer invalid.
    TFileViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                const std::string& aFileName);
    ~TFileViewer() override;

    void draw() override;
    void setState(uint16_t aState, bool enable) override;
    bool valid(uint16_t command) override;

    // The number of lines found when the file was opened.
    int lineCount() const { return lines_; }
    // 'count' lines from line 'first' on (fewer at the end of the file), read from the file.
    std::vector<std::string> readLines(int first, int count);

    std::string fileName;
    bool isValid = false;

  private:
    void readFile();

    int fd_ = -1;
    int lines_ = 0;
    int longest_ = 0; // display columns of the longest line
    // Where every markStep_-th line starts (line k * markStep_ at marks_[k]); the step doubles
    // whenever there would be more than a fixed number of marks.
    std::vector<int64_t> marks_;
    int markStep_ = 1;
    // The line reached last and where it starts, so that scrolling on reads on from there.
    int cursorLine_ = 0;
    int64_t cursorOffset_ = 0;
    // The lines on view as last read.
    int shownFirst_ = -1;
    std::vector<std::string> shown_;
};
