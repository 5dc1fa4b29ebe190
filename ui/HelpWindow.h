// THelpWindow: the window that shows help topics; THelpViewer: its scrolling view of one topic,
// whose cross-references the keyboard and the mouse select and follow.
#pragma once

#include "ui/HelpFile.h"
#include "ui/Scroller.h"
#include "ui/Window.h"

class THelpViewer : public TScroller {
  public:
    // Shows the topic of 'context' (the "no help" topic when it has none, or without a file).
    // Owns the help file and the topic: both are deleted with the viewer.
    THelpViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                THelpFile* aHelpFile, uint16_t context);
    ~THelpViewer() override;

    // Lays the topic out again for the new width.
    void changeBounds(const TRect& bounds) override;
    void draw() override;
    TPalette& getPalette() const override;
    // Tab and Shift-Tab select the next and previous cross-reference, Enter or a double click
    // follows one, a click selects one; Esc closes the window (cmClose).
    void handleEvent(TEvent& event) override;
    // Scrolls so that cross-reference 'selected' (1-based) shows; gives where it is.
    void makeSelectVisible(int selected, TPoint& keyPoint, int& keyLength, uint16_t& keyRef);
    // Shows the topic of 'keyRef' from its top.
    void switchToTopic(uint16_t keyRef);

    THelpFile* hFile;
    THelpTopic* topic;
    int selected; // the selected cross-reference, 1-based; 0 when the topic has none

  private:
    // The virtual area: the widest line (at least the view) by the number of lines.
    void updateLimit();
    // The cross-reference (0-based) drawn at 'where' of the topic, or -1.
    int crossRefAt(TPoint where) const;
};

class THelpWindow : public TWindow {
  public:
    // A centred 50x18 window titled "Help" showing the topic of 'context'. The window owns
    // 'hFile': it is deleted with the window.
    THelpWindow(THelpFile* hFile, uint16_t context);

    TPalette& getPalette() const override;
    // Run modally, cmClose (Esc, the close icon) and cmCancel end the run with that command.
    void handleEvent(TEvent& event) override;

    THelpViewer* viewer;
};
