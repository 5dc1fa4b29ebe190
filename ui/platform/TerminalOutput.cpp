#include "ui/platform/TerminalOutput.h"

#include <algorithm>

namespace {
// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey) to ANSI order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell the terminal may draw in other than one plain column: a wide character or one with
// marks. Rows holding one are written whole, each such cell placed by an absolute move, so a
// terminal that measures a character otherwise cannot shift the rest of the row for long.
bool isComplex(const TScreenCell& c) {
    return c.half != TScreenCell::whole || c.marks[0] != 0 ||
           (c.ch >= 0x80 && charWidth(c.ch) != 1);
}

bool rowIsComplex(const TScreenCell* row, int width) {
    for (int x = 0; x < width; ++x)
        if (isComplex(row[x])) return true;
    return false;
}
} // namespace

TTerminalOutput::TTerminalOutput(TerminalColors colors) : colors_(colors) {}

std::string TTerminalOutput::cellText(const TScreenCell* row, int x, int width) {
    const TScreenCell& c = row[x];
    const bool controlChar = c.ch < 0x20 || (c.ch >= 0x7F && c.ch < 0xA0);
    if (c.ch >= 0x20 && c.ch < 0x7F && c.marks[0] == 0)
        return std::string(1, static_cast<char>(c.ch));
    const int w = charWidth(c.ch);
    switch (c.half) {
    case TScreenCell::whole:
        if (controlChar || w != 1) return toUtf8(U'\uFFFD');
        break;
    case TScreenCell::leftHalf:
        if (x + 1 >= width || row[x + 1].half != TScreenCell::rightHalf) return " ";
        if (controlChar || w != 2) return toUtf8(U'\uFFFD') + " ";
        break;
    case TScreenCell::rightHalf:
        return " ";
    }
    std::string s = toUtf8(c.ch);
    for (char32_t m : c.marks) {
        if (!m) break;
        s += toUtf8(m);
    }
    return s;
}

std::string TTerminalOutput::attrSequence(uint8_t attr, TerminalColors colors) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    bool blink = attr & 0x80;
    std::string s = "\x1b[0";
    switch (colors) {
    case TerminalColors::colors16:
        s += ';' + std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]);
        s += ';' + std::to_string((blink ? 100 : 40) + kAnsi[bg]);
        break;
    case TerminalColors::colors8:
        if (fg & 8) s += ";1";
        s += ';' + std::to_string(30 + kAnsi[fg & 7]);
        s += ';' + std::to_string(40 + kAnsi[bg]);
        break;
    case TerminalColors::mono:
        // As on a monochrome adapter: a background means reverse video, foreground 1 is
        // underlined, the intensity bit is bold.
        if (fg & 8) s += ";1";
        if (bg != 0)
            s += ";7";
        else if ((fg & 7) == 1)
            s += ";4";
        break;
    }
    s += 'm';
    return s;
}

void TTerminalOutput::invalidate() {
    valid_ = false;
    attr_ = -1;
    curX_ = curY_ = -1;
    cursorOn_ = -1;
    cursorBlock_ = -1;
}

void TTerminalOutput::moveTo(int x, int y, std::string& out) {
    out += "\x1b[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H';
    curX_ = x;
    curY_ = y;
}

void TTerminalOutput::putCell(const TScreenCell* row, int x, int y, int width, std::string& out) {
    if (cursorOn_ != 0) { // no cursor wandering over the screen while it is drawn
        out += "\x1b[?25l";
        cursorOn_ = 0;
    }
    if (curX_ != x || curY_ != y) moveTo(x, y, out);
    if (row[x].attr != attr_) {
        out += attrSequence(row[x].attr, colors_);
        attr_ = row[x].attr;
    }
    out += cellText(row, x, width);
    // Past the last column the cursor position depends on the terminal's margins; after a wide
    // character or marks it depends on how the terminal measured them.
    curX_ = x + 1 < width && !isComplex(row[x]) ? x + 1 : -1;
}

void TTerminalOutput::drawFrame(const std::vector<TScreenCell>& cells, int width, int height,
                                std::string& out) {
    if (width <= 0 || height <= 0) return;
    height = std::min<int>(height, static_cast<int>(cells.size() / width));
    bool full = !valid_ || width != shownWidth_ || height != shownHeight_;
    if (full) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        attr_ = -1;
        curX_ = curY_ = 0;
        shown_.assign(static_cast<size_t>(width) * height, TScreenCell{});
        shownWidth_ = width;
        shownHeight_ = height;
        valid_ = true;
    }
    for (int y = 0; y < height; ++y) {
        const size_t rowStart = static_cast<size_t>(y) * width;
        const TScreenCell* row = &cells[rowStart];
        TScreenCell* shownRow = &shown_[rowStart];
        if (!full && std::equal(row, row + width, shownRow)) continue;
        if (rowIsComplex(row, width) || (!full && rowIsComplex(shownRow, width))) {
            // Written whole, so that what a terminal measured differently is drawn over.
            for (int x = 0; x < width; ++x) {
                const bool pairedRight = row[x].half == TScreenCell::rightHalf && x > 0 &&
                                         row[x - 1].half == TScreenCell::leftHalf;
                if (!pairedRight) putCell(row, x, y, width, out);
            }
            std::copy(row, row + width, shownRow);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const TScreenCell& c = row[x];
            if (!full && c == shownRow[x]) continue;
            if (cursorOn_ != 0) { // no cursor wandering over the screen while it is drawn
                out += "\x1b[?25l";
                cursorOn_ = 0;
            }
            if (curY_ == y && curX_ >= 0 && curX_ < x && x - curX_ <= 4) {
                // A short gap of unchanged cells costs less to write again than to jump over.
                bool sameAttr = true;
                for (int g = curX_; g < x; ++g)
                    sameAttr = sameAttr && shownRow[g].attr == attr_;
                if (sameAttr) {
                    for (int g = curX_; g < x; ++g)
                        out += cellText(shownRow, g, width);
                    curX_ = x;
                }
            }
            putCell(row, x, y, width, out);
            shownRow[x] = c;
        }
    }
}

void TTerminalOutput::placeCursor(TPoint where, bool visible, bool insertMode, std::string& out) {
    if (visible) {
        if (shownWidth_ > 0) where.x = std::clamp(where.x, 0, shownWidth_ - 1);
        if (shownHeight_ > 0) where.y = std::clamp(where.y, 0, shownHeight_ - 1);
        if (curX_ != where.x || curY_ != where.y) moveTo(where.x, where.y, out);
        if (shapes && cursorBlock_ != static_cast<int>(insertMode)) {
            out += insertMode ? "\x1b[2 q" : "\x1b[4 q";
            cursorBlock_ = insertMode;
        }
        if (cursorOn_ != 1) {
            out += "\x1b[?25h";
            cursorOn_ = 1;
        }
    } else if (cursorOn_ != 0) {
        out += "\x1b[?25l";
        cursorOn_ = 0;
    }
}
