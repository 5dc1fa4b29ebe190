/*
 * Turns frames of PC-attribute screen cells into ANSI escape bytes and remembers what the terminal
 * now shows: the cells last sent in shown_, plus the attribute in effect, the cursor position,
 * visibility and shape. With that record each frame writes only the cells and settings that
 * changed. drawFrame clears and repaints everything after invalidate() or a size change. Drawing
 * hides the cursor and leaves curX_/curY_ where writing stopped, so placeCursor is called after it
 * to put the cursor back.
 */
#include "ui/platform/TerminalOutput.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>

namespace {
// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey) to ANSI order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Looks for a locale whose codeset is UTF-8 once, on the first call, and keeps it (or null if none
// matched) for the rest of the run; the empty name tries the environment's locale.
locale_t utf8Locale() {
    static locale_t loc = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", ""}) {
            locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
            if (!l) continue;
            const char* cs = nl_langinfo_l(CODESET, l);
            if (cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0)) return l;
            freelocale(l);
        }
        return static_cast<locale_t>(nullptr);
    }();
    return loc;
}
} // namespace

TTerminalOutput::TTerminalOutput(TerminalColors colors, WidthFunction width)
    : colors_(colors), width_(width) {}

// Printable ASCII is answered without a lookup; C0 and C1 controls (for example 0x9B) are -1.
int TTerminalOutput::terminalWidth(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return 1;
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return -1;
    locale_t loc = utf8Locale();
    if (!loc) return 1; // no table to ask: assume the common case
    // uselocale changes only this thread's locale and is undone straight after, so the program's
    // own locale is left alone.
    locale_t old = uselocale(loc);
    int w = wcwidth(static_cast<wchar_t>(ch));
    uselocale(old);
    return w;
}

char32_t TTerminalOutput::shownChar(char32_t ch) const {
    if (ch >= 0x20 && ch < 0x7F) return ch;
    return width_(ch) == 1 ? ch : U'\uFFFD';
}

// Example, attr 0x1E in colors16: fg 14 gives 90+kAnsi[6]=93 and bg 1 gives 40+kAnsi[1]=44, so the
// result is "\x1b[0;93;44m". The leading 0 resets earlier attributes; bit 7 means a bright
// background only in colors16.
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

// -1 in each state field makes the next frame or cursor call send that setting again.
void TTerminalOutput::invalidate() {
    valid_ = false;
    attr_ = -1;
    curX_ = curY_ = -1;
    cursorOn_ = -1;
    cursorBlock_ = -1;
}

// CUP counts rows and columns from 1.
void TTerminalOutput::moveTo(int x, int y, std::string& out) {
    out += "\x1b[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H';
    curX_ = x;
    curY_ = y;
}

void TTerminalOutput::drawFrame(const std::vector<TScreenCell>& cells, int width, int height,
                                std::string& out) {
    if (width <= 0 || height <= 0) return;
    // Rows that cells does not fully hold are dropped, so a short vector is never read past its
    // end.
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
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * width + x;
            const TScreenCell& c = cells[i];
            if (!full && c == shown_[i]) continue;
            if (cursorOn_ != 0) { // no cursor wandering over the screen while it is drawn
                out += "\x1b[?25l";
                cursorOn_ = 0;
            }
            // Example: the cursor is at column 3 and the next change is at column 6. Cells 3 to 5
            // are written again, which is cheaper than a CUP. This only happens when all three
            // cells use the attribute in effect; otherwise moveTo is used.
            if (curY_ == y && curX_ >= 0 && curX_ < x && x - curX_ <= 4) {
                // A short gap of unchanged cells costs less to write again than to jump over.
                bool sameAttr = true;
                for (int g = curX_; g < x; ++g)
                    sameAttr = sameAttr && shown_[i - x + g].attr == attr_;
                if (sameAttr) {
                    for (int g = curX_; g < x; ++g)
                        out += toUtf8(shownChar(shown_[i - x + g].ch));
                    curX_ = x;
                }
            }
            if (curX_ != x || curY_ != y) moveTo(x, y, out);
            if (c.attr != attr_) {
                out += attrSequence(c.attr, colors_);
                attr_ = c.attr;
            }
            out += toUtf8(shownChar(c.ch));
            shown_[i] = c;
            // Past the last column the cursor position depends on the terminal's margins.
            curX_ = x + 1 < width ? x + 1 : -1;
        }
    }
}

void TTerminalOutput::placeCursor(TPoint where, bool visible, bool insertMode, std::string& out) {
    if (visible) {
        // The cursor is kept inside the drawn frame; before any frame is drawn the position is
        // used as given.
        if (shownWidth_ > 0) where.x = std::clamp(where.x, 0, shownWidth_ - 1);
        if (shownHeight_ > 0) where.y = std::clamp(where.y, 0, shownHeight_ - 1);
        if (curX_ != where.x || curY_ != where.y) moveTo(where.x, where.y, out);
        if (shapes && cursorBlock_ != static_cast<int>(insertMode)) {
            // DECSCUSR: 2 is a steady block, 4 a steady underline.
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
