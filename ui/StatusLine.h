// TStatusLine: the bottom line; shows the items of the definition whose help-context range holds
// the current help context, and the hint text of that context to their right.
#pragma once

#include "ui/View.h"

#include <string>

class TStatusItem {
  public:
    // 'text' may be null or empty: such an item takes no room and only binds its key.
    TStatusItem(const char* text, uint16_t keyCode, uint16_t command, TStatusItem* next = nullptr);
    ~TStatusItem();

    TStatusItem* next;
    std::string text;
    bool hasText;
    uint16_t command;
    uint16_t keyCode;
};

class TStatusDef {
  public:
    TStatusDef(uint16_t min, uint16_t max, TStatusItem* items = nullptr,
               TStatusDef* next = nullptr);
    ~TStatusDef();

    TStatusDef* next;
    uint16_t min, max;
    TStatusItem* items;
};

// Builders: TStatusDef(0, 999) + *new TStatusItem(...) + *new TStatusDef(...) + ...
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2);
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2);
TStatusItem& operator+(TStatusItem& s1, TStatusItem& s2);

class TStatusLine : public TView {
  public:
    // Takes ownership of the definitions.
    TStatusLine(const TRect& bounds, TStatusDef& aDefs);
    ~TStatusLine() override;

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // The hint text of a help context; none by default.
    virtual std::string hint(uint16_t aHelpCtx);
    // Follows the help context of the view in focus; redraws when it changed.
    void update();

    TStatusItem* items = nullptr; // of the definition in use
    TStatusDef* defs;

  protected:
    void findItems();

  private:
    void drawSelect(TStatusItem* selected);
    TStatusItem* itemMouseIsIn(TPoint mouse);
};
