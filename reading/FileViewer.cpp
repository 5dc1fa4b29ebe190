/*
 * Reads a text file once into a vector of display lines, each at most maxViewerLine bytes, and
 * draws them scrolled by delta. readFile feeds the unread bytes to takeLinePiece piece by piece.
 * It tracks the widest piece so that setLimit spans every line and column, and draw and setState
 * then work only on what readFile left.
 */
#include "reading/FileViewer.h"

#include "sys/TextCut.h"
#include "ui/DrawBuffer.h"
#include "ui/Memory.h"
#include "ui/MsgBox.h"
#include "ui/platform/ScreenCell.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

size_t takeLinePiece(std::string_view text, std::string& piece) {
    // Only the first maxViewerLine + 1 bytes are looked at, so a newline at index 256 still ends a
    // full 256-byte piece rather than starting an empty one after it.
    size_t newline = text.substr(0, maxViewerLine + 1).find('\n');
    size_t length;
    if (newline != std::string_view::npos && newline <= maxViewerLine) {
        length = newline;
    } else {
        // cutText keeps whole UTF-8 characters, so a piece without a near newline can be a few
        // bytes short of the limit.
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
        // For an ordinary ending such as "ab\r\n", newline is 3, so length is 3 and taken 4; this
        // step cuts length to 2.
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

void TFileViewer::readFile() {
    fileLines.clear();
    longest = 0;
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) {
        messageBox(mfError | mfOKButton, "Unable to open %s\n%s", fileName.c_str(),
                   std::strerror(errno));
        isValid = false;
        setLimit(0, 0);
        return;
    }
    // The unread bytes; refilled whenever less than a whole piece and its line end are left.
    std::string buffer;
    size_t start = 0;
    bool atEnd = false;
    char chunk[65536];
    // Low memory stops the reading early, and the viewer shows the lines read so far.
    while (!lowMemory()) {
        // maxViewerLine + 2 bytes cover a full piece plus "\r\n", which takeLinePiece must see to
        // end the line there; erasing the consumed bytes first keeps the buffer from growing.
        if (!atEnd && buffer.size() - start < maxViewerLine + 2) {
            buffer.erase(0, start);
            start = 0;
            size_t n = std::fread(chunk, 1, sizeof chunk, f);
            buffer.append(chunk, n);
            if (n < sizeof chunk) atEnd = true; // the end, or a read error: stop there
        }
        // Reached only when the last read left nothing, since takeLinePiece takes at least one
        // byte of a non-empty text.
        if (start == buffer.size()) break;
        std::string piece;
        start += takeLinePiece(std::string_view(buffer).substr(start), piece);
        longest = std::max(longest, textWidth(piece));
        fileLines.push_back(std::move(piece));
    }
    isValid = true;
    std::fclose(f);
    setLimit(longest, static_cast<int>(fileLines.size()));
}

void TFileViewer::draw() {
    auto color = static_cast<uint8_t>(getColor(1));
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        b.moveChar(0, ' ', color, size.x);
        size_t i = static_cast<size_t>(delta.y + y);
        // Rows past the last line stay blank; skipChars drops the columns scrolled off to the
        // left.
        if (delta.y + y >= 0 && i < fileLines.size())
            b.moveStr(0, skipChars(fileLines[i], delta.x), color, size.x);
        writeLine(0, y, size.x, 1, b);
    }
}

void TFileViewer::setState(uint16_t aState, bool enable) {
    TScroller::setState(aState, enable);
    // The limits are applied again each time the view becomes exposed.
    if (enable && (aState & sfExposed)) setLimit(limit.x, limit.y);
}

bool TFileViewer::valid(uint16_t) {
    return isValid;
}
