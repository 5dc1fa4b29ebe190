// Encodes frames of screen cells as the bytes that show them on an ANSI/xterm terminal: only the
// cells that changed since the last frame (whole rows where wide characters or marks are), PC
// attributes as colours or monochrome attributes.
#pragma once

#include "ui/Geometry.h"
#include "ui/platform/ScreenCell.h"

#include <string>
#include <vector>

enum class TerminalColors { mono, colors8, colors16 };

class TTerminalOutput {
  public:
    explicit TTerminalOutput(TerminalColors colors);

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
    // The UTF-8 a cell shows: its character and marks. A character that does not take the
    // cell's columns (a control, a wide character in a one-column cell, a lone mark) becomes
    // U+FFFD, and half of a wide character without its other half a blank, so the rest of the
    // row stays in place.
    static std::string cellText(const TScreenCell* row, int x, int width);

  private:
    void moveTo(int x, int y, std::string& out);
    void putCell(const TScreenCell* row, int x, int y, int width, std::string& out);

    TerminalColors colors_;
    std::vector<TScreenCell> shown_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool valid_ = false;
    int attr_ = -1;             // attribute in effect; -1 unknown
    int curX_ = -1, curY_ = -1; // terminal cursor; -1 unknown
    int cursorOn_ = -1;         // cursor visibility; -1 unknown
    int cursorBlock_ = -1;      // cursor shape; -1 unknown
};
