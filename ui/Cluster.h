// TCluster: a column layout of labelled items with one focused item ('sel') and a 16-bit value;
// the base of radio buttons and check boxes. TSItem builds the list of item texts.
#pragma once

#include "ui/View.h"

#include <string>
#include <vector>

class TSItem {
  public:
    TSItem(std::string_view aValue, TSItem* aNext) : value(aValue), next(aNext) {}

    std::string value;
    TSItem* next;
};

class TCluster : public TView {
  public:
    // Takes the texts of the list and deletes its items.
    TCluster(const TRect& bounds, TSItem* aStrings);

    uint16_t dataSize() override;
    // Draws every item as 'icon' (e.g. " ( ) ") and its text, with 'marker' (a code page 437
    // glyph) in the icon of the marked items.
    void drawBox(std::string_view icon, char marker);
    void getData(void* rec) override;
    uint16_t getHelpCtx() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual bool mark(int item);
    virtual void movedTo(int item);
    virtual void press(int item);
    void setData(void* rec) override;
    void setState(uint16_t aState, bool enable) override;

    uint16_t value = 0;
    int sel = 0;
    std::vector<std::string> strings;

  protected:
    int column(int item) const;
    int row(int item) const;
    int findSel(TPoint p) const;

  private:
    int count() const { return static_cast<int>(strings.size()); }
    void moveSel(int to);
};
