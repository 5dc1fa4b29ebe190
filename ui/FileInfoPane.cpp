/*
 * Draws the dialog's bottom pane. The first row shows the owning dialog's directory followed by
 * its wildcard, keeping the end of the text when it is too long. The second row shows the entry
 * most recently announced by a cmFileFocused broadcast: its name on the left, and its size or
 * "Directory" plus its time on the right. Any further rows are blank. The pane keeps its own copy
 * of that entry and redraws on each broadcast.
 */
#include "ui/FileInfoPane.h"

#include "sys/TextCut.h"
#include "ui/FileDialog.h"

#include <cstdio>

namespace {
// The end of a text that fits 'width' cells (a long path shows its last part).
std::string_view tailThatFits(std::string_view text, int width) {
    // Skips the number of cells by which the text is too wide. Example: a 50-cell path in 45 cells
    // loses its first 5.
    return skipChars(text, textWidth(text) - width);
}
} // namespace

TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) {
    eventMask |= evBroadcast;
}

TPalette& TFileInfoPane::getPalette() const {
    static TPalette palette("\x1E", 1);
    return palette;
}

std::string TFileInfoPane::formatTime(time_t t) {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm tm {};
    if (!localtime_r(&t, &tm)) return {};
    // 12-hour clock: hour 0 shows as 12 am, hour 13 as 1 pm.
    int hour = tm.tm_hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %2d, %d  %2d:%02d%s", months[tm.tm_mon % 12], tm.tm_mday,
                  tm.tm_year + 1900, hour == 0 ? 12 : hour, tm.tm_min,
                  tm.tm_hour < 12 ? "am" : "pm");
    return buf;
}

void TFileInfoPane::draw() {
    auto color = static_cast<uint8_t>(getColor(1));
    int room = std::max(0, size.x - 2);
    TDrawBuffer b;

    b.moveChar(0, ' ', color, size.x);
    if (auto* dialog = dynamic_cast<TFileDialog*>(owner)) {
        std::string path = dialog->directory + dialog->wildCard;
        b.moveStr(1, tailThatFits(path, room), color, room);
    }
    writeLine(0, 0, size.x, 1, b);

    b.moveChar(0, ' ', color, size.x);
    // An entry with an empty name, which is what an empty list sends, leaves the row blank.
    if (!file_block.name.empty()) {
        std::string right = file_block.directory ? "Directory" : std::to_string(file_block.size);
        right += "  " + formatTime(file_block.time);
        int rightWidth = textWidth(right);
        // The right part ends one cell before the edge. When fewer than 3 cells are left for the
        // name, only the name is drawn.
        int x = size.x - 1 - rightWidth;
        // The name keeps at least a gap of one before the size and time.
        std::string name = file_block.directory ? file_block.name + "/" : file_block.name;
        if (x >= 3) {
            b.moveStr(1, name, color, x - 2);
            b.moveStr(x, right, color);
        } else {
            b.moveStr(1, name, color, room);
        }
    }
    // Each row is written only when the pane is tall enough to hold it.
    if (size.y > 1) writeLine(0, 1, size.x, 1, b);

    b.moveChar(0, ' ', color, size.x);
    if (size.y > 2) writeLine(0, 2, size.x, size.y - 2, b);
}

void TFileInfoPane::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmFileFocused &&
        event.message.infoPtr) {
        file_block = *static_cast<const TSearchRec*>(event.message.infoPtr);
        drawView();
    }
}
