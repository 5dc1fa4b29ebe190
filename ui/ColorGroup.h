// TColorItem and TColorGroup: the named palette entries the colour dialog offers, grouped, built
// as a chain with '+': *new TColorGroup("Menus") + *new TColorItem("Normal", 2) + ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TColorItem {
  public:
    TColorItem(std::string_view nm, uint8_t idx, TColorItem* nxt = nullptr)
        : name(nm), index(idx), next(nxt) {}

    std::string name;
    uint8_t index; // the palette entry (1-based) the item colours
    TColorItem* next;
};

class TColorGroup {
  public:
    TColorGroup(std::string_view nm, TColorItem* itm = nullptr, TColorGroup* nxt = nullptr)
        : name(nm), items(itm), next(nxt) {}

    std::string name;
    uint8_t index = 0; // the item last focused in this group
    TColorItem* items;
    TColorGroup* next;
};

// Appends i2 to the chain of i1.
TColorItem& operator+(TColorItem& i1, TColorItem& i2);
// Appends the item to the last group of the chain of g.
TColorGroup& operator+(TColorGroup& g, TColorItem& i);
// Appends g2 to the chain of g1.
TColorGroup& operator+(TColorGroup& g1, TColorGroup& g2);

// Frees a chain of groups with all their items.
void freeColorGroups(TColorGroup* groups);
