// TFileViewer: a read-only scroller over the lines of a text file, read into memory when it is
// made; lines longer than 256 bytes continue as further lines, so nothing is lost.
#pragma once

#include "ui/Scroller.h"

#include <cstdio>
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
    // Reads the file; a file that cannot be opened is reported and leaves the viewer invalid.
    TFileViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                const std::string& aFileName);

    void draw() override;
    void setState(uint16_t aState, bool enable) override;
    bool valid(uint16_t command) override;

    std::string fileName;
    std::vector<std::string> fileLines;
    bool isValid = false;

  private:
    void readFile();
    int longest = 0; // display columns of the longest line
};
