// TMsgViewer: the scrolling text of the message window, coloured line by line (quoted lines,
// the signature, the marked block and the search hit), with paging by Space and block marking.
#pragma once

#include "ui/Scroller.h"

#include <memory>
#include <string>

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
    // The scroll bars' ranges: every line can be scrolled up to the top row.
    void setBarParams();
    bool isHighlighted(int line) const;
};
