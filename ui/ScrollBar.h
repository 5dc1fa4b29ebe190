// TScrollBar: a vertical (width 1) or horizontal bar with arrows, page areas and an indicator
// that shows and sets a value; tells its owner when the value changes.
#pragma once

#include "ui/View.h"

// Options of TWindow::standardScrollBar.
constexpr uint16_t sbHorizontal = 0x0000;
constexpr uint16_t sbVertical = 0x0001;
constexpr uint16_t sbHandleKeyboard = 0x0002;

// Parts of a scroll bar.
constexpr int sbLeftArrow = 0;
constexpr int sbRightArrow = 1;
constexpr int sbPageLeft = 2;
constexpr int sbPageRight = 3;
constexpr int sbUpArrow = 4;
constexpr int sbDownArrow = 5;
constexpr int sbPageUp = 6;
constexpr int sbPageDown = 7;
constexpr int sbIndicator = 8;

class TScrollBar : public TView {
  public:
    explicit TScrollBar(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // Tells the owner that the value changed (cmScrollBarChanged).
    virtual void scrollDraw();
    // The change of value for a part (arrows step arStep, page areas pgStep).
    virtual int scrollStep(int part);
    void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void setRange(int aMin, int aMax);
    void setStep(int aPgStep, int aArStep);
    void setValue(int aValue);

    void drawPos(int pos);
    // Position of the indicator, and the length of the bar (at least 3).
    int getPos() const;
    int getSize() const;

    int value = 0;
    char chars[5]; // code page 437: arrow back, arrow forward, page area, indicator, empty bar
    int minVal = 0;
    int maxVal = 0;
    int pgStep = 1;
    int arStep = 1;

    // Lines the mouse wheel moves per notch, in arrow steps.
    static int wheelSteps;

  private:
    int getPartCode(TPoint mouse, int pos) const;
};
