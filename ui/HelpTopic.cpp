/*
 * Stores a help topic's paragraphs and cross-references, and lays them out lazily into lines.
 * addParagraph, addCrossRef and setWidth mark the cached layout stale, and laidOut rebuilds it
 * paragraph by paragraph on the next query. Each laid-out Line is a byte range inside one
 * paragraph, so getLine cuts its text directly out of that paragraph. Cross-references use offsets
 * in the whole text, where each paragraph is followed by '\n'. getCrossRef maps such an offset
 * back to a paragraph through paragraphOffsets, finds the line holding it, and converts bytes to
 * cell columns.
 */
#include "ui/HelpTopic.h"

#include "ui/platform/ScreenCell.h"

#include <algorithm>

void THelpTopic::addParagraph(std::string text, bool wrap) {
    // Each offset is the previous offset plus the previous text plus one byte for its '\n'. For
    // example, paragraphs "ab" and "cde" get offsets 0 and 3.
    int offset = paragraphs.empty() ? 0
                                    : paragraphOffsets.back() +
                                          static_cast<int>(paragraphs.back().text.size()) + 1;
    paragraphOffsets.push_back(offset);
    paragraphs.push_back({std::move(text), wrap});
    laidOutValid = false;
}

void THelpTopic::addCrossRef(const TCrossRef& ref) {
    crossRefs.push_back(ref);
    laidOutValid = false;
}

std::string THelpTopic::text() const {
    std::string all;
    for (const auto& p : paragraphs)
        all += p.text + '\n';
    return all;
}

void THelpTopic::setWidth(int aWidth) {
    // A negative width counts as 0, which means no wrapping; only a real change of width forces a
    // new layout.
    aWidth = std::max(aWidth, 0);
    if (aWidth != width) laidOutValid = false;
    width = aWidth;
}

std::string THelpTopic::getLine(int line) const {
    const auto& all = laidOut();
    // Indexes outside the layout, including every index when there are no paragraphs, give an
    // empty string.
    if (line < 0 || line >= static_cast<int>(all.size())) return {};
    const Line& l = all[line];
    return paragraphs[l.paragraph].text.substr(l.start, l.length);
}

const std::vector<THelpTopic::Line>& THelpTopic::laidOut() const {
    if (!laidOutValid) {
        // Cleared first because layoutParagraph appends its lines to this vector.
        lines.clear();
        for (int i = 0; i < static_cast<int>(paragraphs.size()); ++i)
            layoutParagraph(i);
        laidOutValid = true;
    }
    return lines;
}

void THelpTopic::layoutParagraph(int index) const {
    const TParagraph& para = paragraphs[index];
    const std::string& t = para.text;
    const int len = static_cast<int>(t.size());
    // An unwrapped paragraph, width 0 or an empty paragraph yields exactly one line, so an empty
    // paragraph still takes a row.
    if (!para.wrap || width <= 0 || len == 0) {
        lines.push_back({index, 0, len});
        return;
    }

    // Spaces inside a cross-reference are not places to break.
    std::vector<bool> inRef(len, false);
    const int base = paragraphOffsets[index];
    for (const auto& r : crossRefs) {
        // Reference offsets are in whole-text bytes; shifting by base and clamping to [0, len)
        // leaves an empty range for references in other paragraphs.
        int from = std::max(r.offset - base, 0);
        int to = std::min(r.offset + r.length - base, len);
        for (int i = from; i < to; ++i)
            inRef[i] = true;
    }
    auto breakable = [&](int byte) { return t[byte] == ' ' && !inRef[byte]; };

    // Start byte of each character; each character takes one cell.
    std::vector<int> chars;
    int pos = 0;
    // Records the start byte of each decoded character; n is its byte count.
    decodeText(t, [&](char32_t, int n) {
        chars.push_back(pos);
        pos += n;
    });
    const int count = static_cast<int>(chars.size());
    // startOf(count) is the paragraph's end byte, the end of a line that runs to the last
    // character.
    auto startOf = [&](int c) { return c < count ? chars[c] : len; };

    auto space = [&](int ch) { return t[chars[ch]] == ' '; };
    // Searches backwards strictly between from and to; with anySpace set, spaces inside references
    // count too.
    auto lastBreak = [&](int from, int to, bool anySpace) { // in (from, to), or -1
        for (int b = to - 1; b > from; --b)
            if (anySpace ? space(b) : breakable(chars[b])) return b;
        return -1;
    };

    int c = 0;
    while (c < count) {
        int fit = std::min(c + width, count); // characters [c, fit) fit on the line
        int end = fit;
        // When the character just past the fit is a breakable space, the line ends exactly at the
        // width. Example at width 10 with "hello world foo": fit is 10, the 'd', so the last break
        // before it, 5, ends the line "hello".
        if (fit < count && !breakable(chars[fit])) {
            int brk = lastBreak(c, fit, false);
            // Only a cross-reference wider than the line is broken at its own spaces.
            if (brk < 0) brk = space(fit) ? fit : lastBreak(c, fit, true);
            if (brk > c) end = brk; // else nowhere to break: cut at the width
        }
        int startByte = chars[c];
        int endByte = startOf(end);
        // Trailing spaces are not part of the line's byte range.
        while (endByte > startByte && t[endByte - 1] == ' ')
            --endByte;
        lines.push_back({index, startByte, endByte - startByte});
        c = end;
        // Leading spaces of the next line are skipped, so a break consumes all the spaces at it.
        while (c < count && space(c))
            ++c;
    }
}

bool THelpTopic::getCrossRef(int i, TPoint& loc, int& length, uint16_t& ref) const {
    if (i < 0 || i >= getNumCrossRefs() || paragraphs.empty()) return false;
    const TCrossRef& r = crossRefs[i];
    ref = r.ref;
    // upper_bound finds the first paragraph starting after the offset, and the one before it holds
    // the reference. With offsets 0 and 3, offset 4 gives p = 1 and pos = 1.
    int p = static_cast<int>(
                std::upper_bound(paragraphOffsets.begin(), paragraphOffsets.end(), r.offset) -
                paragraphOffsets.begin()) -
            1;
    p = std::max(p, 0);
    int pos = r.offset - paragraphOffsets[p];

    const auto& all = laidOut();
    int lineIndex = 0;
    // Lines are in paragraph order, so the scan stops past p and keeps the last line of p that
    // starts at or before pos.
    for (int k = 0; k < static_cast<int>(all.size()); ++k) {
        if (all[k].paragraph > p) break;
        if (all[k].paragraph == p && all[k].start <= pos) lineIndex = k;
    }
    const Line& line = all[lineIndex];
    const std::string& t = paragraphs[p].text;
    // Clamping to the line keeps only the part of a reference split over lines that lies on its
    // first line, and never gives a negative length.
    int from = std::clamp(pos, line.start, line.start + line.length);
    int to = std::clamp(pos + r.length, from, line.start + line.length);
    loc.y = lineIndex;
    // The byte range before the reference and the reference itself are measured in cells, not
    // bytes.
    loc.x = textWidth(std::string_view(t).substr(line.start, from - line.start));
    length = textWidth(std::string_view(t).substr(from, to - from));
    return true;
}
