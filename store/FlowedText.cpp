/*
 * Joins flowed lines into paragraphs and wraps them again. appendFlowed reads the text line by
 * line, counting leading '>' as the quote depth and removing one stuffed blank. It adds each line
 * to the open paragraph. The paragraph is closed when a line is not flowed, when the depth
 * changes, or at the end of the text. emit then writes the closed paragraph as lines of at most
 * 'width' characters, each with its depth prefix.
 */
#include "store/FlowedText.h"

#include <algorithm>

namespace {

// Characters, not bytes: a UTF-8 character takes one column.
size_t characters(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The byte where the first 'count' characters of 's' end.
size_t byteOfCharacter(std::string_view s, size_t count) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // This is the lead byte of character number 'count' (from 0): in "aéb", count 2 gives
            // byte 3, the 'b'.
            if (n == count) return i;
            ++n;
        }
    }
    return s.size();
}

void emit(std::vector<std::string>& out, int depth, std::string_view text, int width) {
    const std::string prefix = depth > 0 ? std::string(static_cast<size_t>(depth), '>') + " " : "";
    // Deep quoting never leaves less than 10 columns. With width 20 and depth 3 (">>> ", 4 bytes)
    // the room is 16; with width 8 it is still 10.
    const size_t room =
        width > 0 ? static_cast<size_t>(std::max<int>(width - static_cast<int>(prefix.size()), 10))
                  : 0;
    if (room == 0 || characters(text) <= room) {
        out.push_back(prefix + std::string(text));
        return;
    }
    while (!text.empty()) {
        if (characters(text) <= room) {
            out.push_back(prefix + std::string(text));
            break;
        }
        // The last blank within the room; else the first one after it (a long word stays whole).
        const size_t limit = byteOfCharacter(text, room);
        // A blank exactly at 'limit' keeps a line of exactly 'room' characters. A cut at 0 would
        // emit an empty line, so the search then looks forward instead.
        size_t cut = text.rfind(' ', limit);
        if (cut == std::string_view::npos || cut == 0) cut = text.find(' ', limit);
        if (cut == std::string_view::npos) {
            out.push_back(prefix + std::string(text));
            break;
        }
        out.push_back(prefix + std::string(text.substr(0, cut)));
        text.remove_prefix(cut);
        // The blanks at the cut are dropped, so the next line never starts with one.
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
}

} // namespace

void appendFlowed(std::vector<std::string>& out, std::string_view text, bool delSp, int width) {
    std::string paragraph;
    int paragraphDepth = -1; // no paragraph open
    auto flush = [&] {
        if (paragraphDepth >= 0) emit(out, paragraphDepth, paragraph, width);
        paragraph.clear();
        paragraphDepth = -1;
    };
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        int depth = 0;
        while (!line.empty() && line.front() == '>') {
            ++depth;
            line.remove_prefix(1);
        }
        // This is only one blank: a second one belongs to the text.
        if (!line.empty() && line.front() == ' ') line.remove_prefix(1); // stuffed or after '>'
        // The signature separator is never flowed.
        const bool flowed = !line.empty() && line.back() == ' ' && line != "-- ";
        if (flowed && delSp) line.remove_suffix(1);

        // A change of depth ends the paragraph even after a flowed line, so quote levels never
        // merge.
        if (paragraphDepth >= 0 && paragraphDepth != depth) flush();
        paragraphDepth = depth;
        paragraph += line;
        // A line that ends flowed stays open; the last one is closed by the flush after the loop.
        if (!flowed) flush();
    }
    flush();
}
