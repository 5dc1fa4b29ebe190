// The desktop between the menu bar and the status line, and its background pattern.
#pragma once

#include "ui/Group.h"

class TBackground : public TView {
  public:
    TBackground(const TRect& bounds, char aPattern);
    void draw() override;
    TPalette& getPalette() const override;

    char pattern; // a code page 437 glyph
};

class TDeskInit {
  public:
    // A null factory means the desktop's standard background.
    explicit TDeskInit(TBackground* (*cBackground)(TRect) = nullptr)
        : createBackground(cBackground) {}

  protected:
    TBackground* (*createBackground)(TRect);
};

class TDeskTop : public TGroup, public virtual TDeskInit {
  public:
    explicit TDeskTop(const TRect& bounds);
    void handleEvent(TEvent& event) override;
    static TBackground* initBackground(TRect r);

    TBackground* background = nullptr;
    static const char defaultBkgrnd = '\xB0';
};
