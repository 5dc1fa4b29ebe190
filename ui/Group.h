// TGroup: a view that owns other views, keeps their order from back to front, routes events to
// them, runs modal views and moves dialog data over them in insertion order.
#pragma once

#include "ui/View.h"

#include <functional>
#include <vector>

enum selectMode { normalSelect, enterSelect, leaveSelect };
enum phaseType { phFocused, phPreProcess, phPostProcess };

class TGroup : public TView {
  public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override; // frees the views it still owns

    // Inserts 'p' in front of all other views.
    void insert(TView* p);
    // Inserts 'p' just in front of 'target'; a null target puts it behind all views.
    void insertBefore(TView* p, TView* target);
    void remove(TView* p);
    // The front-most view, and the back-most one.
    TView* first() const { return children_.empty() ? nullptr : children_.back(); }
    TView* last() const { return children_.empty() ? nullptr : children_.front(); }
    // Views in insertion (back to front) order.
    const std::vector<TView*>& subViews() const { return children_; }
    int indexOf(const TView* p) const;

    // Calls 'func' on every view, front to back.
    void forEach(const std::function<void(TView*)>& func);
    TView* firstThat(const std::function<bool(TView*)>& test);
    TView* firstMatch(uint16_t aState, uint16_t aOptions);

    void draw() override;
    void redraw() { drawView(); }
    void handleEvent(TEvent& event) override;
    void changeBounds(const TRect& bounds) override;
    void setState(uint16_t aState, bool enable) override;
    bool valid(uint16_t command) override;
    void endModal(uint16_t command) override;
    uint16_t execute() override;
    uint16_t execView(TView* p);
    virtual void eventError(TEvent& event);
    uint16_t getHelpCtx() override;

    uint16_t dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;

    TView* current = nullptr;
    void setCurrent(TView* p, selectMode mode);
    void resetCurrent();
    void selectNext(bool forwards);
    bool focusNext(bool forwards);
    TView* findNext(bool forwards);
    void lock() { ++lockFlag; }
    void unlock();

    phaseType phase = phFocused;
    uint16_t endState = 0;
    int lockFlag = 0;

  protected:
    void insertView(TView* p, TView* target);
    void removeView(TView* p);

  private:
    void doHandleEvent(TView* p, TEvent& event);
    std::vector<TView*> children_; // back to front
};
