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

// Where the character 'column' of stored text begins (text.size() when it has just that many
// characters), or npos when the text is shorter.
size_t byteOfColumn(std::string_view text, int column) {
    size_t pos = 0;
    int chars = 0;
    decodeText(text, [&](char32_t, int n) {
        if (chars < column) pos += static_cast<size_t>(n);
        ++chars;
    });
    return chars >= column ? pos : std::string_view::npos;
}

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
    if (longest > 0) {
        setLimit(longest, lines->getCount());
        setBarParams();
        // The window opens on the body; the header lies above.
        if (vScrollBar) vScrollBar->setValue(lines->bodyStart);
        scrollDraw();
        return;
    }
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

bool TMsgViewer::switchView() {
    if (!lines || !lines->mime) return false;
    auto other = std::make_unique<TMsgLines>(lines->path, 50, 100, lines->entry, lines->title);
    other->decode = !lines->decoded;
    int longest = other->load();
    if (longest <= 0) return false;
    showDecoded = other->decoded;
    lines = std::move(other);
    clearMarks();
    setLimit(longest, lines->getCount());
    setBarParams();
    if (hScrollBar) hScrollBar->setValue(0);
    if (vScrollBar) vScrollBar->setValue(lines->bodyStart);
    drawView();
    return true;
}

void TMsgViewer::setBarParams() {
    if (vScrollBar)
        vScrollBar->setParams(vScrollBar->value, 0, std::max(0, lineCount() - 1),
                              std::max(1, size.y - 1), 1);
    if (hScrollBar)
        hScrollBar->setParams(hScrollBar->value, 0, std::max(0, limit.x - size.x),
                              std::max(1, size.x - 1), 1);
}

void TMsgViewer::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    ++drawLock;
    setBarParams();
    --drawLock;
    drawFlag = false;
    drawView();
}

void TMsgViewer::setState(uint16_t aState, bool enable) {
    TScroller::setState(aState, enable);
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
    bool signature = false;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        int i = delta.y + y;
        bool high = isHighlighted(i);
        uint8_t color = high ? highColor : textColor;
        b.moveChar(0, ' ', color, size.x);
        if (i < count) {
            const std::string& line = lines->line(i);
            size_t from = byteOfColumn(line, delta.x);
            if (from != std::string::npos) {
                std::string shown = line.substr(from);
                std::replace(shown.begin(), shown.end(), '\t', ' ');
                // The signature begins at a "--" line among the last nine; from there on nothing
                // counts as quoted.
                if (line.starts_with("--") && i > count - 10) signature = true;
                if (!signature && !high && isQuoted(line)) color = quotedColor;
                b.moveStr(0, shown, color, size.x);
            }
        }
        writeLine(0, y, size.x, 1, b);
    }
}

void TMsgViewer::markLine(int line) {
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
    markBottom = std::min(markBottom, std::max(0, lineCount() - 1));
    drawView();
}

void TMsgViewer::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        char c = static_cast<char>(event.keyDown.charScan.charCode);
        if (c == ' ') {
            if (delta.y + size.y < lineCount()) {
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
            if (vScrollBar) vScrollBar->setValue(lines ? lines->bodyStart : 0);
        } else if (c == 't' || c == 'T') {
            markLine(delta.y);
            clearEvent(event);
        } else if (c == 'b' || c == 'B') {
            markLine(delta.y + size.y - 1);
            clearEvent(event);
        }
    } else if (event.what == evCommand) {
        if (event.message.command == cmMarkTop) {
            markLine(delta.y);
            clearEvent(event);
        } else if (event.message.command == cmMarkBottom) {
            markLine(delta.y + size.y - 1);
            clearEvent(event);
        }
    }
    TScroller::handleEvent(event);
}
