// TStaticText: fixed text in a dialog, word-wrapped to the view's width; '\n' breaks a line and
// a line that starts with '\x03' is centred. TParamText: static text set from a format.
#pragma once

#include "ui/View.h"

#include <string>

class TStaticText : public TView {
  public:
    TStaticText(const TRect& bounds, std::string_view aText);

    void draw() override;
    TPalette& getPalette() const override;
    // The text to show; TParamText builds it.
    virtual void getText(std::string& s);

    std::string text;
};

class TParamText : public TStaticText {
  public:
    explicit TParamText(const TRect& bounds);

    // Sets the text from a printf-style format and redraws.
    void setText(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};
