// Menus: the item lists (TMenuItem, TSubMenu, TMenu), the menu bar on the top line and the
// pull-down boxes it opens.
#pragma once

#include "ui/View.h"

#include <string>

struct TMenu;

class TMenuItem {
  public:
    // A command item. 'param' is the hot-key text shown at the right ("F3").
    TMenuItem(const char* name, uint16_t command, uint16_t keyCode, uint16_t helpCtx = hcNoContext,
              const char* param = nullptr, TMenuItem* next = nullptr);
    // An item that opens a sub-menu.
    TMenuItem(const char* name, uint16_t keyCode, TMenu* subMenu, uint16_t helpCtx = hcNoContext,
              TMenuItem* next = nullptr);
    virtual ~TMenuItem();
    void append(TMenuItem* aNext);

    TMenuItem* next;
    std::string name; // empty for a separator line
    uint16_t command;
    bool disabled;
    uint16_t keyCode;
    uint16_t helpCtx;
    std::string param;
    TMenu* subMenu;
};

// A separator line in a menu box.
TMenuItem& newLine();

class TSubMenu : public TMenuItem {
  public:
    TSubMenu(const char* name, uint16_t keyCode, uint16_t helpCtx = hcNoContext);
};

// Builders: *new TSubMenu("~F~ile", kbAltF) + *new TMenuItem(...) + *new TSubMenu(...) + ...
TSubMenu& operator+(TSubMenu& s, TMenuItem& i);
TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2);

struct TMenu {
    TMenu() : items(nullptr), deflt(nullptr) {}
    explicit TMenu(TMenuItem& itemList) : items(&itemList), deflt(&itemList) {}
    TMenu(TMenuItem& itemList, TMenuItem& theDefault) : items(&itemList), deflt(&theDefault) {}
    ~TMenu(); // frees the items
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    TMenuItem* items;
    TMenuItem* deflt;
};

class TMenuView : public TView {
  public:
    TMenuView(const TRect& bounds, TMenu* aMenu = nullptr, TMenuView* aParent = nullptr);

    uint16_t execute() override;
    TMenuItem* findItem(char ch);
    virtual TRect getItemRect(TMenuItem* item);
    uint16_t getHelpCtx() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    TMenuItem* hotKey(uint16_t keyCode);
    TMenuView* newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    TMenuView* parentMenu;
    TMenu* menu;
    TMenuItem* current = nullptr;

  protected:
    bool mouseInOwner(TEvent& e);
    bool mouseInMenus(TEvent& e);
    void trackMouse(TEvent& e, bool& mouseActive);
    void nextItem();
    void prevItem();
    void trackKey(bool findNext);
    TMenuView* topMenu();
    bool updateMenu(TMenu* menu);
    void do_a_select(TEvent& event);
    TMenuItem* findHotKey(TMenuItem* p, uint16_t keyCode);
};

class TMenuBar : public TMenuView {
  public:
    // Takes ownership of the menu.
    TMenuBar(const TRect& bounds, TMenu* aMenu);
    TMenuBar(const TRect& bounds, TSubMenu& aMenu);
    ~TMenuBar() override;

    void draw() override;
    TRect getItemRect(TMenuItem* item) override;
};

class TMenuBox : public TMenuView {
  public:
    TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    void draw() override;
    TRect getItemRect(TMenuItem* item) override;
};
