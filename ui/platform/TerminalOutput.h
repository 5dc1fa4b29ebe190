// Encodes frames of screen cells as the bytes that show them on an ANSI/xterm terminal: only the
// cells that changed since the last frame, PC attributes as colours or monochrome attributes.
#pragma once

#include "ui/Geometry.h"
#include "ui/platform/ScreenCell.h"

#include <string>
#include <vector>

enum class TerminalColors { mono, colors8, colors16 };

class TTerminalOutput {
  public:
    // Columns a character takes on the terminal (wcwidth): 1 for ordinary ones, 2 for wide
    // ones, 0 for combining marks, -1 for controls.
    using WidthFunction = int (*)(char32_t);

    explicit TTerminalOutput(TerminalColors colors, WidthFunction width = &terminalWidth);

    // Forgets what the terminal shows: the next frame is drawn whole.
    void invalidate();
    // Appends to 'out' what turns the shown frame into 'cells' (width * height, row by row).
    void drawFrame(const std::vector<TScreenCell>& cells, int width, int height, std::string& out);
    // Appends what places, shows or hides the cursor. Block (insert mode) or underline cursor
    // shapes are only sent when 'shapes' is on.
    void placeCursor(TPoint where, bool visible, bool insertMode, std::string& out);
    bool shapes = false;

    // The SGR sequence of a PC attribute.
    static std::string attrSequence(uint8_t attr, TerminalColors colors);
    // What a cell shows: a character the terminal would draw in other than one column (wide,
    // combining, control) becomes U+FFFD, so the rest of the row stays in place.
    char32_t shownChar(char32_t ch) const;
    // wcwidth under a UTF-8 locale, whatever the program's locale is.
    static int terminalWidth(char32_t ch);

  private:
    void moveTo(int x, int y, std::string& out);

    TerminalColors colors_;
    WidthFunction width_;
    std::vector<TScreenCell> shown_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool valid_ = false;
    int attr_ = -1;             // attribute in effect; -1 unknown
    int curX_ = -1, curY_ = -1; // terminal cursor; -1 unknown
    int cursorOn_ = -1;         // cursor visibility; -1 unknown
    int cursorBlock_ = -1;      // cursor shape; -1 unknown
};
