// THelpTopic: the text of one help topic, as paragraphs and cross-references, laid out in lines
// of a given width for a help viewer.
#pragma once

#include "ui/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

struct TParagraph {
    std::string text;
    // A wrapped paragraph flows into lines of the topic's width; any other one is a line kept
    // as it stands (too wide: the view clips it).
    bool wrap = true;
};

struct TCrossRef {
    uint16_t ref = 0; // the help context it leads to
    int offset = 0;   // byte offset in the topic text (paragraphs each followed by '\n')
    int length = 0;   // bytes
};

class THelpTopic {
  public:
    void addParagraph(std::string text, bool wrap);
    void addCrossRef(const TCrossRef& ref);

    const std::vector<TParagraph>& getParagraphs() const { return paragraphs; }
    const std::vector<TCrossRef>& getCrossRefs() const { return crossRefs; }
    int getNumCrossRefs() const { return static_cast<int>(crossRefs.size()); }
    // The whole text: the paragraphs, each followed by '\n'.
    std::string text() const;

    // Lays the text out in lines of at most 'width' cells; 0 (the start) means no wrapping.
    // Wrapped paragraphs break at spaces, not inside a cross-reference unless it is wider than
    // the line; a word wider than the line is cut.
    void setWidth(int width);
    int getWidth() const { return width; }
    int numLines() const { return static_cast<int>(laidOut().size()); }
    // Line 'line' (0-based) of the layout; empty outside it.
    std::string getLine(int line) const;
    // Where cross-reference 'i' shows: loc.y the line, loc.x the cell column; 'length' is its
    // width in cells on that line (of a reference split over lines, the first part).
    // False for an 'i' out of range.
    bool getCrossRef(int i, TPoint& loc, int& length, uint16_t& ref) const;

  private:
    struct Line {
        int paragraph;
        int start;  // byte offset in the paragraph
        int length; // bytes
    };
    void layoutParagraph(int index) const;

    const std::vector<Line>& laidOut() const;

    std::vector<TParagraph> paragraphs;
    std::vector<TCrossRef> crossRefs;
    std::vector<int> paragraphOffsets; // text offset of each paragraph
    int width = 0;
    // Laid out when first asked for, after the text is complete.
    mutable std::vector<Line> lines;
    mutable bool laidOutValid = false;
};
