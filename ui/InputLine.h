// TInputLine: a one-line text editor in a dialog; holds at most maxLen bytes of text and moves
// maxLen + 1 bytes (the text, a NUL and NUL padding) in the dialog's data record.
#pragma once

#include "ui/View.h"

#include <string>

class TInputLine : public TView {
  public:
    // 'aMaxLen' counts the terminating NUL: the field holds aMaxLen - 1 bytes of text.
    TInputLine(const TRect& bounds, int aMaxLen);

    uint16_t dataSize() override;
    void draw() override;
    void getData(void* rec) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void selectAll(bool enable);
    void setData(void* rec) override;
    void setState(uint16_t aState, bool enable) override;

    // Positions are byte offsets into data, always at the start of a character.
    std::string data;
    int maxLen; // bytes of text, without the NUL
    int curPos = 0;
    int firstPos = 0;
    int selStart = 0;
    int selEnd = 0;

  private:
    bool canScroll(int delta);
    void scroll(int delta);
    int mouseDelta(const TEvent& event);
    int mousePos(const TEvent& event);
    void deleteSelect();
    void adjustSelectBlock();
    void insertText(std::string_view s);
    bool handleKey(uint16_t key, const TEvent& event);
    int charLen(int pos) const;
    int nextPos(int pos) const;
    int prevPos(int pos) const;
    int wordLeft(int pos) const;
    int wordRight(int pos) const;
    int width(int from, int to) const;
    int posAtColumn(int from, int col) const;

    int anchor = -1;
};
