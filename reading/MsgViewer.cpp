/*
 * Loads a message's lines into a scroller and draws them. Each screen row shows one line, or, in
 * the decoded MIME view, one piece of a line wrapped by wrapLine to the present width. rows_ ties
 * every row to its line and piece, and lineOfRow and rowOfLine translate between the two, so marks
 * and the search hit, kept by line, light every row of their line. The constructor, reload and
 * changeBounds rebuild rows_, the scroll limits and the bars whenever the lines or the width
 * change.
 */
#include "reading/MsgViewer.h"

#include "frame/Commands.h"
#include "reading/SaveOrPrint.h"
#include "store/AreaList.h"
#include "store/MsgLines.h"
#include "ui/DeskTop.h"
#include "ui/Keys.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"

#include <algorithm>

namespace {

// A line counts as quoted when '>', ':' or '|' appears in its first four bytes: "  > x" is quoted,
// "abcd>" is not; a shorter line is searched whole.
bool isQuoted(const std::string& line) {
    return line.substr(0, 4).find_first_of(">:|") != std::string::npos;
}

} // namespace

TMsgViewer::TMsgViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                       const std::string& msgPath, TIndexEntry* entry, const std::string& title)
    : TScroller(bounds, aHScrollBar, aVScrollBar) {
    growMode = gfGrowHiX | gfGrowHiY;
    lines = std::make_unique<TMsgLines>(msgPath, 50, 100, entry, title);
    lines->decode = showDecoded;
    int longest = lines->load();
    // load returns the longest line's width; only a positive width means there is text to show.
    if (longest > 0) {
        longest_ = longest;
        layoutRows();
        // While wrapping, the horizontal limit is the window's own width, so there is nothing to
        // scroll sideways.
        setLimit(wrapping() ? size.x : longest_, rowCount());
        setBarParams();
        // The window opens on the body; the header lies above.
        if (vScrollBar) vScrollBar->setValue(rowOfLine(lines->bodyStart));
        scrollDraw();
        return;
    }
    // valid() returns this flag, so the window that owns the viewer is refused.
    loaded = false;
    bool memoryOut = lines->ranOutOfMemory();
    lines.reset();
    // The session hid the pattern while its windows cover the desktop.
    if (TProgram::deskTop && TProgram::deskTop->background) TProgram::deskTop->background->show();
    // A message without a single character is simply not shown: the question is about memory.
    if (memoryOut && entry) {
        if (messageBox(mfInformation | mfYesButton | mfNoButton,
                       "Not enough memory to display a %s byte message, would you like to save "
                       "the message to a file?",
                       entry->length) == cmYes) {
            clearMarks();
            saveOrPrint(*this, msgPath, entry->offset, entry->lengthValue(), false);
        }
    }
}

TMsgViewer::~TMsgViewer() = default;

int TMsgViewer::lineCount() const {
    return lines ? lines->getCount() : 0;
}

bool TMsgViewer::wrapping() const {
    return lines && lines->decoded;
}

int TMsgViewer::rowCount() const {
    return wrapping() ? static_cast<int>(rows_.size()) : lineCount();
}

// Rows past the end keep counting lines: with 10 lines in 14 rows, row 16 gives 10 + 16 - 14 = 12,
// a line no mark can reach.
int TMsgViewer::lineOfRow(int row) const {
    if (!wrapping()) return row;
    if (row >= 0 && row < static_cast<int>(rows_.size())) return rows_[row].line;
    return lineCount() + row - static_cast<int>(rows_.size());
}

int TMsgViewer::rowOfLine(int line) const {
    if (!wrapping()) return line;
    // lower_bound finds the first row whose line is not below 'line', that is, the line's first
    // row; a line past the last gives rows_.size().
    auto it = std::lower_bound(rows_.begin(), rows_.end(), line,
                               [](const Row& r, int l) { return r.line < l; });
    return static_cast<int>(it - rows_.begin());
}

void TMsgViewer::layoutRows() {
    rows_.clear();
    if (!wrapping()) return;
    rows_.reserve(static_cast<size_t>(lineCount()));
    for (int i = 0; i < lineCount(); ++i) {
        std::string line = lines->line(i);
        // Tabs become blanks before wrapping, so the widths wrapLine measures match what rowText
        // returns.
        std::replace(line.begin(), line.end(), '\t', ' ');
        for (const WrapRow& part : wrapLine(line, size.x))
            rows_.push_back({i, part});
    }
}

std::string TMsgViewer::rowText(int row) const {
    std::string text;
    if (!wrapping()) {
        text = lines->line(row);
    } else {
        const Row& r = rows_[static_cast<size_t>(row)];
        const std::string& line = lines->line(r.line);
        // A wrapped row shows the line's first part.prefix bytes, then part.length bytes from
        // part.start.
        text = line.substr(0, r.part.prefix) + line.substr(r.part.start, r.part.length);
    }
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

bool TMsgViewer::switchView() {
    // Only a MIME message switches, and it switches to the opposite of its present decoded state.
    return lines && lines->mime && reload(!lines->decoded);
}

bool TMsgViewer::reload(bool decode) {
    // The new lines load into a separate object, so a failed load leaves the present view and
    // marks as they were.
    auto other = std::make_unique<TMsgLines>(lines->path, 50, 100, lines->entry, lines->title);
    other->decode = decode;
    int longest = other->load();
    if (longest <= 0) return false;
    // The shared setting takes what was actually loaded, so the next message opens in this view.
    showDecoded = other->decoded;
    lines = std::move(other);
    longest_ = longest;
    layoutRows();
    clearMarks();
    setLimit(wrapping() ? size.x : longest_, rowCount());
    setBarParams();
    if (hScrollBar) hScrollBar->setValue(0);
    if (vScrollBar) vScrollBar->setValue(rowOfLine(lines->bodyStart));
    drawView();
    return true;
}

void TMsgViewer::setBarParams() {
    // The vertical maximum is the last row, so it can scroll to the top; a page is one row short
    // of the height, keeping one row in view.
    if (vScrollBar)
        vScrollBar->setParams(vScrollBar->value, 0, std::max(0, rowCount() - 1),
                              std::max(1, size.y - 1), 1);
    if (hScrollBar)
        hScrollBar->setParams(hScrollBar->value, 0, std::max(0, limit.x - size.x),
                              std::max(1, size.x - 1), 1);
}

void TMsgViewer::changeBounds(const TRect& bounds) {
    const int oldWidth = size.x;
    // The text at the top row stays at the top when the lines are wrapped anew.
    int topLine = 0;
    size_t topByte = 0;
    // The row at the top is recorded by its line and the byte its piece starts at; the guard skips
    // an empty layout or a view scrolled past the rows.
    if (wrapping() && delta.y < rowCount()) {
        topLine = rows_[static_cast<size_t>(delta.y)].line;
        topByte = rows_[static_cast<size_t>(delta.y)].part.start;
    }
    setBounds(bounds);
    // Drawing is held while the layout and bars change; a single drawView follows.
    ++drawLock;
    if (wrapping() && size.x != oldWidth) {
        layoutRows();
        setLimit(size.x, rowCount());
        setBarParams();
        int row = rowOfLine(topLine);
        while (row + 1 < rowCount() && rows_[static_cast<size_t>(row) + 1].line == topLine &&
               rows_[static_cast<size_t>(row) + 1].part.start <= topByte)
            ++row;
        if (vScrollBar) vScrollBar->setValue(row);
    }
    setBarParams();
    --drawLock;
    drawFlag = false;
    drawView();
}

void TMsgViewer::setState(uint16_t aState, bool enable) {
    TScroller::setState(aState, enable);
    // The bars are set again each time the viewer becomes active or selected.
    if ((aState & (sfActive | sfSelected)) && enable) setBarParams();
}

bool TMsgViewer::valid(uint16_t) {
    return loaded;
}

TPalette& TMsgViewer::getPalette() const {
    static TPalette palette("\x06\x07\x09", 3);
    return palette;
}

bool TMsgViewer::isHighlighted(int line) const {
    if (markTop != 0 && markTop <= line && line <= markBottom) return true;
    if (markBottom != 0 && line == markBottom) return true;
    return lines && lines->hitLine != 0 && line == lines->hitLine;
}

void TMsgViewer::draw() {
    const uint8_t textColor = static_cast<uint8_t>(getColor(1));
    const uint8_t quotedColor = static_cast<uint8_t>(getColor(2));
    const uint8_t highColor = static_cast<uint8_t>(getColor(3));
    const int count = lineCount();
    const int rows = rowCount();
    bool signature = false;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        const int row = delta.y + y;
        const int i = lineOfRow(row);
        bool high = isHighlighted(i);
        uint8_t color = high ? highColor : textColor;
        b.moveChar(0, ' ', color, size.x);
        if (row < rows) {
            const std::string& line = lines->line(i);
            const std::string shown = rowText(row);
            // A row whose text ends left of the horizontal scroll stays blank.
            if (delta.x == 0 || textWidth(shown) >= delta.x) {
                // The signature begins at a "--" line among the last nine; from there on nothing
                // counts as quoted.
                if (line.starts_with("--") && i > count - 10) signature = true;
                if (!signature && !high && isQuoted(line)) color = quotedColor;
                b.moveStr(-delta.x, shown, color, size.x + delta.x); // scrolled left by delta.x
            }
        }
        writeLine(0, y, size.x, 1, b);
    }
}

void TMsgViewer::markLine(int line) {
    // Traced: marking 12 gives 12 alone; then 5 gives the block 5..12; then 20 widens it to 5..20;
    // then 8, inside it, leaves 8 alone. A second mark below the first, say 15 after 12, gives
    // 12..15.
    if (markBottom == 0) {
        markBottom = line;
    } else if (markTop == 0) {
        if (line < markBottom) {
            markTop = line;
        } else {
            markTop = markBottom;
            markBottom = line;
        }
    } else if (line < markTop) {
        markTop = line;
    } else if (line > markBottom) {
        markBottom = line;
    } else {
        markBottom = line;
        markTop = 0;
    }
    // The bottom mark is kept within the last line.
    markBottom = std::min(markBottom, std::max(0, lineCount() - 1));
    drawView();
}

void TMsgViewer::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        char c = static_cast<char>(event.keyDown.charScan.charCode);
        if (c == ' ') {
            // Space pages down while rows remain below the window; at the end it queues an Enter,
            // which the message window takes as leaving for the next message.
            if (delta.y + size.y < rowCount()) {
                if (vScrollBar) vScrollBar->setValue(vScrollBar->value + size.y - 1);
            } else {
                TEvent enter = TEvent::key(kbEnter);
                putEvent(enter);
            }
            clearEvent(event);
            return;
        }
        if (event.keyDown.keyCode == kbHome) {
            // The key goes on, so that the horizontal bar returns to column 0 too.
            if (vScrollBar) vScrollBar->setValue(lines ? rowOfLine(lines->bodyStart) : 0);
        } else if (c == 't' || c == 'T') {
            // 't' marks the line at the top row, 'b' the line at the bottom row, like the two mark
            // commands below.
            markLine(lineOfRow(delta.y));
            clearEvent(event);
        } else if (c == 'b' || c == 'B') {
            markLine(lineOfRow(delta.y + size.y - 1));
            clearEvent(event);
        }
    } else if (event.what == evCommand) {
        if (event.message.command == cmMarkTop) {
            markLine(lineOfRow(delta.y));
            clearEvent(event);
        } else if (event.message.command == cmMarkBottom) {
            markLine(lineOfRow(delta.y + size.y - 1));
            clearEvent(event);
        }
    }
    TScroller::handleEvent(event);
}
