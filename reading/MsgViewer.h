// TMsgViewer: the scrolling text of the message window, coloured line by line (quoted lines,
// the signature, the marked block and the search hit), with paging by Space and block marking.
// The decoded view of a MIME message shows each line wrapped to the window's width; marks and
// the search hit still belong to the message's lines, which every row of a line shows.
#pragma once

#include "sys/TextWrap.h"
#include "ui/Scroller.h"

#include <memory>
#include <string>
#include <vector>

class TMsgLines;
struct TIndexEntry;

class TMsgViewer : public TScroller {
  public:
    // Loads the message's lines. When nothing can be shown the viewer is not valid; when memory
    // ran out it offers to save the message to a file instead.
    TMsgViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
               const std::string& msgPath, TIndexEntry* entry, const std::string& title);
    ~TMsgViewer() override;

    void changeBounds(const TRect& bounds) override;
    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;
    bool valid(uint16_t command) override;

    // Marks line 'line' (0 is no mark): the first mark is a single line, the next one makes a
    // block, later ones widen the block or, inside it, leave a single line.
    void markLine(int line);
    void clearMarks() { markTop = markBottom = 0; }
    int lineCount() const;
    // The rows the text takes on the screen: one per line, or more for a wrapped line.
    int rowCount() const;
    // The line a row shows (a row past the end: the lines that would follow the last one).
    int lineOfRow(int row) const;
    // The first row of a line.
    int rowOfLine(int line) const;
    // Whether lines are wrapped to the width (the decoded view).
    bool wrapping() const;
    // Shows a MIME message the other way (decoded or as stored), from its body's first line;
    // the marks are cleared. False when the message is not MIME or could not be read again.
    bool switchView();

    // How MIME messages are shown: decoded, until the user switches to the stored lines. Every
    // message opens in the view chosen last.
    static inline bool showDecoded = true;

    std::unique_ptr<TMsgLines> lines; // null when nothing was loaded
    bool loaded = true;
    int markTop = 0;    // first line of the marked block; 0 = none
    int markBottom = 0; // last line of the block, or the single marked line; 0 = none

  private:
    // Loads the message again, decoded or as stored, at the viewer's width, from its body's
    // first line; the marks are cleared. False when it could not be read again.
    bool reload(bool decode);
    // The scroll bars' ranges: every line can be scrolled up to the top row.
    void setBarParams();
    bool isHighlighted(int line) const;
    // Breaks the lines into rows for the present width (nothing to do while not wrapping).
    void layoutRows();
    // What a row shows, tabs as blanks.
    std::string rowText(int row) const;

    struct Row {
        int line;
        WrapRow part;
    };
    std::vector<Row> rows_; // while wrapping
    int longest_ = 0; // the longest line's length: the width to scroll over while not wrapping
};
