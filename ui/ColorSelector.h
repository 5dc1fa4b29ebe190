// TColorSelector: a grid of colour swatches to pick a foreground (16 colours) or background
// (8 colours) from; TMonoSelector: the attributes a monochrome screen can show, as radio buttons.
#pragma once

#include "ui/Cluster.h"
#include "ui/View.h"

// The background grid offers the eight colours of a PC attribute's background without the
// blink/bright bit, as the classic palettes use; an entry with a bright background shows its
// mark on the dark counterpart until a colour is picked.
class TColorSelector : public TView {
  public:
    enum ColorSel { csBackground = 0, csForeground };

    // Four swatches of three cells per row: 12x4 for the foreground, 12x2 for the background.
    TColorSelector(const TRect& bounds, ColorSel aSelType);

    void draw() override;
    // Arrows move the selection (wrapping), a click or a drag picks; each change is broadcast
    // (cmColorForegroundChanged or cmColorBackgroundChanged). cmColorSet sets the selection.
    void handleEvent(TEvent& event) override;

    uint8_t color = 0;
    ColorSel selType;

  private:
    int maxColor() const { return selType == csForeground ? 15 : 7; }
    void colorChanged();
};

class TMonoSelector : public TCluster {
  public:
    explicit TMonoSelector(const TRect& bounds);

    void draw() override;
    void handleEvent(TEvent& event) override;
    bool mark(int item) override;
    // Moving to or pressing an item picks its attribute and broadcasts both halves.
    void movedTo(int item) override;
    void press(int item) override;

    // Normal, Highlight, Underline, Inverse.
    static const uint8_t monoColors[4];

  private:
    void newColor();
};
