/*
 * Builds menus as singly linked item lists: a TMenu owns its items, and an item owns its sub-menu.
 * TMenuView::execute runs one menu as a modal loop under owner->execView. For a sub-menu it
 * creates a TMenuBox linked through parentMenu and runs it in turn, and the chosen command travels
 * back as the return value. A view of height 1 acts as the bar; anything taller is a box.
 * handleEvent on the bar starts all of this through do_a_select, which reposts the opening event
 * so the loop sees it first.
 */
#include "ui/Menu.h"

#include "ui/Group.h"
#include "ui/Keys.h"

#include <algorithm>
#include <cctype>

namespace {
// Menus take the WordStar control keys as arrows.
uint16_t ctrlToArrow(uint16_t keyCode) {
    // Other keys pass through unchanged.
    switch (keyCode) {
    case kbCtrlE:
        return kbUp;
    case kbCtrlX:
        return kbDown;
    case kbCtrlS:
        return kbLeft;
    case kbCtrlD:
        return kbRight;
    default:
        return keyCode;
    }
}

// The letter marked with '~' in an item name, upper-cased; 0 when none.
char shortcutLetter(const std::string& name) {
    size_t i = name.find('~');
    // A '~' as the last character marks nothing, so the item has no shortcut.
    if (i == std::string::npos || i + 1 >= name.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(name[i + 1])));
}

bool isSeparator(const TMenuItem* p) {
    // Separators are items with an empty name; newLine makes them from a null name.
    return p->name.empty();
}

// A box just large enough for the items, kept inside 'bounds' (moved left or up when needed).
TRect boxBounds(TRect bounds, const TMenu* menu) {
    // Width is the widest item plus room for frame and margins; height counts every item,
    // separators included, plus the top and bottom frame rows.
    int w = 10;
    int h = 2;
    if (menu) {
        for (const TMenuItem* p = menu->items; p; p = p->next) {
            if (!isSeparator(p)) {
                int l = cstrLen(p->name) + 6;
                if (p->command == 0)
                    l += 3; // room for the sub-menu arrow
                else if (!p->param.empty())
                    l += textWidth(p->param) + 2;
                w = std::max(w, l);
            }
            ++h;
        }
    }
    // Example: with a width of 20 and bounds from x 70 to 80, 90 is not below 80, so a.x becomes
    // 60 and the box ends at the right edge.
    if (bounds.a.x + w < bounds.b.x)
        bounds.b.x = bounds.a.x + w;
    else
        bounds.a.x = bounds.b.x - w;
    if (bounds.a.y + h < bounds.b.y)
        bounds.b.y = bounds.a.y + h;
    else
        bounds.a.y = bounds.b.y - h;
    return bounds;
}

struct MenuColors {
    uint16_t normal, select, normDisabled, selDisabled;
    explicit MenuColors(const TView* v)
        : normal(v->getColor(0x0301)), select(v->getColor(0x0604)),
          normDisabled(v->getColor(0x0202)), selDisabled(v->getColor(0x0505)) {}
    // A disabled item keeps its own pair of colours even when highlighted.
    uint16_t of(const TMenuItem* p, bool selected) const {
        if (p->disabled) return selected ? selDisabled : normDisabled;
        return selected ? select : normal;
    }
};
} // namespace

// ---- items and menus ----

TMenuItem::TMenuItem(const char* aName, uint16_t aCommand, uint16_t aKeyCode, uint16_t aHelpCtx,
                     const char* aParam, TMenuItem* aNext)
    : next(aNext), name(aName ? aName : ""), command(aCommand),
      disabled(!TView::commandEnabled(aCommand)), keyCode(aKeyCode), helpCtx(aHelpCtx),
      param(aParam ? aParam : ""), subMenu(nullptr) {}

// Command 0 marks an item as a sub-menu holder everywhere below; such items are never disabled by
// updateMenu.
TMenuItem::TMenuItem(const char* aName, uint16_t aKeyCode, TMenu* aSubMenu, uint16_t aHelpCtx,
                     TMenuItem* aNext)
    : next(aNext), name(aName ? aName : ""), command(0), disabled(false), keyCode(aKeyCode),
      helpCtx(aHelpCtx), subMenu(aSubMenu) {}

TMenuItem::~TMenuItem() {
    // Together with ~TMenu deleting its items, deleting the root frees the whole tree.
    delete subMenu;
}

void TMenuItem::append(TMenuItem* aNext) {
    // Walks to the end of the chain, so appending costs one step per item already there.
    TMenuItem* p = this;
    while (p->next)
        p = p->next;
    p->next = aNext;
}

TMenuItem& newLine() {
    // Allocated on the heap; ownership passes to the menu that links it in.
    return *new TMenuItem(nullptr, 0, kbNoKey, hcNoContext, nullptr, nullptr);
}

TSubMenu::TSubMenu(const char* aName, uint16_t aKeyCode, uint16_t aHelpCtx)
    : TMenuItem(aName, aKeyCode, nullptr, aHelpCtx) {}

TSubMenu& operator+(TSubMenu& s, TMenuItem& i) {
    // The item goes into the last sub-menu of the chain.
    TMenuItem* last = &s;
    while (last->next)
        last = last->next;
    if (!last->subMenu)
        last->subMenu = new TMenu(i);
    else
        last->subMenu->items->append(&i);
    return s;
}

TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2) {
    s1.append(&s2);
    return s1;
}

TMenu::~TMenu() {
    // The next pointer is read before the delete, because the item does not free its successor.
    while (items) {
        TMenuItem* p = items;
        items = p->next;
        delete p;
    }
}

// ---- TMenuView ----

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent)
    : TView(bounds), parentMenu(aParent), menu(aMenu) {
    eventMask |= evBroadcast;
}

TPalette& TMenuView::getPalette() const {
    static TPalette palette("\x02\x03\x04\x05\x06\x07", 6);
    return palette;
}

// The base view has no item layout; its empty rectangle means that trackMouse finds no item and
// mouseInOwner is false.
TRect TMenuView::getItemRect(TMenuItem*) {
    return TRect(0, 0, 0, 0);
}

TMenuItem* TMenuView::findItem(char ch) {
    if (!menu || ch == 0) return nullptr;
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (TMenuItem* p = menu->items; p; p = p->next)
        if (!isSeparator(p) && !p->disabled && shortcutLetter(p->name) == ch) return p;
    return nullptr;
}

TMenuItem* TMenuView::findHotKey(TMenuItem* p, uint16_t keyCode) {
    for (; p; p = p->next) {
        if (isSeparator(p)) continue;
        if (p->command == 0) {
            if (p->subMenu)
                if (TMenuItem* q = findHotKey(p->subMenu->items, keyCode)) return q;
        } else if (!p->disabled && p->keyCode != kbNoKey && p->keyCode == keyCode) {
            return p;
        }
    }
    return nullptr;
}

TMenuItem* TMenuView::hotKey(uint16_t keyCode) {
    return menu ? findHotKey(menu->items, keyCode) : nullptr;
}

TMenuView* TMenuView::topMenu() {
    TMenuView* p = this;
    while (p->parentMenu)
        p = p->parentMenu;
    return p;
}

TMenuView* TMenuView::newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu) {
    // Called on topMenu, so the view at the top of the chain decides which view class every box
    // uses.
    return new TMenuBox(bounds, aMenu, aParentMenu);
}

uint16_t TMenuView::getHelpCtx() {
    // The highlighted item's context; an item without one defers to the menu that opened it.
    for (TMenuView* m = this; m; m = m->parentMenu)
        if (m->current && !isSeparator(m->current) && m->current->helpCtx != hcNoContext)
            return m->current->helpCtx;
    return helpCtx;
}

bool TMenuView::updateMenu(TMenu* aMenu) {
    bool changed = false;
    if (!aMenu) return false;
    for (TMenuItem* p = aMenu->items; p; p = p->next) {
        if (isSeparator(p)) continue;
        if (p->command == 0) {
            if (p->subMenu && updateMenu(p->subMenu)) changed = true;
        } else {
            // Returns true only if some disabled flag changed, at any depth, so handleEvent
            // redraws only then.
            bool off = !commandEnabled(p->command);
            if (p->disabled != off) {
                p->disabled = off;
                changed = true;
            }
        }
    }
    return changed;
}

void TMenuView::nextItem() {
    // Wraps from the last item to the first; current must be non-null.
    current = current->next ? current->next : menu->items;
}

void TMenuView::prevItem() {
    // From the first item the target is null, so the walk stops at the last item, wrapping
    // backwards.
    TMenuItem* p = current == menu->items ? nullptr : current;
    TMenuItem* q = menu->items;
    while (q->next != p)
        q = q->next;
    current = q;
}

void TMenuView::trackKey(bool findNext) {
    if (!current) return;
    // Separators are passed over; a menu of separators only leaves 'current' where it was.
    TMenuItem* start = current;
    do {
        if (findNext)
            nextItem();
        else
            prevItem();
    } while (isSeparator(current) && current != start);
}

bool TMenuView::mouseInOwner(TEvent& e) {
    if (!parentMenu || parentMenu->size.y != 1 || !parentMenu->current) return false;
    TPoint mouse = parentMenu->makeLocal(e.mouse.where);
    return parentMenu->getItemRect(parentMenu->current).contains(mouse);
}

bool TMenuView::mouseInMenus(TEvent& e) {
    for (TMenuView* p = parentMenu; p; p = p->parentMenu)
        if (p->mouseInView(e.mouse.where)) return true;
    return false;
}

void TMenuView::trackMouse(TEvent& e, bool& mouseActive) {
    // When the pointer is over no item the loop ends with current null; mouseActive, once set,
    // stays true for the rest of execute.
    TPoint mouse = makeLocal(e.mouse.where);
    for (current = menu->items; current; current = current->next) {
        if (getItemRect(current).contains(mouse)) {
            mouseActive = true;
            return;
        }
    }
}

// The loop reads events until an action says leave. Each pass redraws if the highlight moved, may
// open a sub-menu box and run it to completion, and accepts a command only if it is enabled.
uint16_t TMenuView::execute() {
    enum class Action { none, select, leave };
    const bool isBar = size.y == 1;
    // A bar that has shown a box opens the box of whatever item becomes current.
    bool autoSelect = false;
    bool mouseActive = false;
    uint16_t result = 0;
    TMenuItem* itemShown = nullptr;
    Action action;
    TEvent e;

    if (!menu || !owner) return 0;
    // Each run starts on the item chosen last time, which is remembered at the end.
    current = menu->deflt;
    do {
        action = Action::none;
        getEvent(e);
        switch (e.what) {
        case evMouseDown:
            // A press over the bar item that opened this box counts as inside; elsewhere the box
            // closes and the event is reposted to the menu below.
            if (mouseInView(e.mouse.where) || mouseInOwner(e)) {
                trackMouse(e, mouseActive);
                if (isBar) autoSelect = true;
            } else {
                action = Action::leave;
            }
            break;
        case evMouseUp:
            trackMouse(e, mouseActive);
            // Releasing over the opening bar item keeps the box open with the highlight reset.
            if (mouseInOwner(e)) {
                current = menu->deflt;
            } else if (current && !isSeparator(current)) {
                action = Action::select;
            } else if (mouseActive) {
                action = Action::leave;
            } else {
                current = menu->deflt ? menu->deflt : menu->items;
            }
            break;
        case evMouseMove:
            if (e.mouse.buttons != 0) {
                trackMouse(e, mouseActive);
                // Dragging into an ancestor menu closes this box so that the ancestor tracks the
                // pointer.
                if (!(mouseInView(e.mouse.where) || mouseInOwner(e)) && mouseInMenus(e))
                    action = Action::leave;
            }
            break;
        case evKeyDown: {
            uint16_t key = ctrlToArrow(e.keyDown.keyCode);
            switch (key) {
            case kbUp:
            case kbDown:
                if (!isBar)
                    trackKey(key == kbDown);
                else if (key == kbDown)
                    autoSelect = true;
                break;
            case kbLeft:
            case kbRight:
                // A box gives the key back to the bar, which moves to its neighbour.
                if (!parentMenu)
                    trackKey(key == kbRight);
                else
                    action = Action::leave;
                break;
            case kbHome:
            case kbEnd:
                if (!isBar) {
                    current = menu->items;
                    if (key == kbEnd) trackKey(false);
                }
                break;
            case kbEnter:
                if (isBar) autoSelect = true;
                action = Action::select;
                break;
            case kbEsc:
                // A box under the bar passes the Esc on, so the whole menu closes.
                action = Action::leave;
                // At the bar or under another box the Esc is consumed, so it closes only one
                // level.
                if (!parentMenu || parentMenu->size.y != 1) clearEvent(e);
                break;
            default: {
                char alt = getAltChar(e.keyDown.keyCode);
                // Alt letters search the top menu (the bar) first; plain characters search only
                // this menu.
                TMenuView* target = alt ? topMenu() : this;
                TMenuItem* p = target->findItem(alt ? alt : e.keyDown.charScan.charCode);
                // An Alt letter that the bar lacks may still choose an item in this box.
                if (!p && alt && target != this && (p = findItem(alt)) != nullptr) target = this;
                if (!p) {
                    // With no letter match, any enabled hot key in the whole tree ends the menu
                    // with its command.
                    TMenuItem* h = topMenu()->hotKey(e.keyDown.keyCode);
                    if (h && commandEnabled(h->command)) {
                        result = h->command;
                        action = Action::leave;
                    }
                } else if (target == this) {
                    if (isBar) autoSelect = true;
                    action = Action::select;
                    current = p;
                } else if (parentMenu != target || parentMenu->current != p) {
                    // Another sub-menu of the bar: close this box, the bar opens that one.
                    action = Action::leave;
                }
                break;
            }
            }
            break;
        }
        case evCommand:
            // cmMenu arriving at a box closes it, so that the bar handles it.
            if (e.message.command == cmMenu) {
                // F10 opens the bar's menu box at once.
                autoSelect = isBar;
                if (parentMenu) action = Action::leave;
            } else {
                action = Action::leave;
            }
            break;
        default:
            break;
        }

        if (itemShown != current) {
            itemShown = current;
            drawView();
        }

        // autoSelect opens the highlighted item's box on every pass with no other action, so the
        // bar follows the highlight with its boxes.
        bool choose = action == Action::select || (action == Action::none && autoSelect);
        if (choose && current && !isSeparator(current)) {
            if (current->command == 0) {
                if (current->subMenu) {
                    // The box sees the mouse event that opened it, so dragging goes on there.
                    if (e.what & (evMouseDown | evMouseMove)) putEvent(e);
                    // The box starts just below the item and may extend to the owner's
                    // bottom-right corner; boxBounds then shrinks it to fit.
                    TRect r = getItemRect(current);
                    r.a.x += origin.x;
                    r.a.y = r.b.y + origin.y;
                    r.b = owner->size;
                    if (isBar) r.a.x--;
                    TMenuView* box = topMenu()->newSubView(r, current->subMenu, this);
                    // The nested box runs to completion here and is deleted before the loop goes
                    // on.
                    result = owner->execView(box);
                    delete box;
                }
            } else if (action == Action::select) {
                result = current->command;
            }
        }

        // Clearing e on success also stops the repost after the loop.
        if (result != 0 && commandEnabled(result)) {
            action = Action::leave;
            clearEvent(e);
        } else {
            result = 0;
        }
    } while (action != Action::leave);

    // What ended a box belongs to the menu under it; a command goes on to the program.
    if (e.what != evNothing && (parentMenu || e.what == evCommand)) putEvent(e);
    if (current) {
        // The last highlighted item becomes the default for the next run, and the highlight is
        // then removed.
        menu->deflt = current;
        current = nullptr;
        drawView();
    }
    return result;
}

void TMenuView::do_a_select(TEvent& event) {
    if (!owner) return;
    // The menu's own loop starts with the event that opened it.
    putEvent(event);
    uint16_t command = owner->execView(this);
    // Only an enabled command is posted as a command event.
    if (command != 0 && commandEnabled(command)) {
        TEvent e = TEvent::command(command);
        putEvent(e);
    }
    clearEvent(event);
}

void TMenuView::handleEvent(TEvent& event) {
    if (!menu) return;
    switch (event.what) {
    case evMouseDown:
        if (event.mouse.buttons & mbLeftButton) do_a_select(event);
        break;
    case evKeyDown: {
        // For a key with no Alt letter getAltChar gives 0, and findItem returns null.
        if (findItem(getAltChar(event.keyDown.keyCode))) {
            do_a_select(event);
            break;
        }
        TMenuItem* p = hotKey(event.keyDown.keyCode);
        if (p && commandEnabled(p->command)) {
            TEvent e = TEvent::command(p->command);
            putEvent(e);
            clearEvent(event);
        } else if (event.keyDown.keyCode == kbF10 && !parentMenu) {
            event = TEvent::command(cmMenu);
            do_a_select(event);
        }
        break;
    }
    case evCommand:
        if (event.message.command == cmMenu) do_a_select(event);
        break;
    case evBroadcast:
        // Enabling or disabling commands elsewhere is reflected in the items, with a redraw only
        // when something changed.
        if (event.message.command == cmCommandSetChanged && updateMenu(menu)) drawView();
        break;
    default:
        break;
    }
}

// ---- TMenuBar ----

TMenuBar::TMenuBar(const TRect& bounds, TMenu* aMenu) : TMenuView(bounds, aMenu) {
    // The bar stretches with the owner's width and sees keys before the focused view, so its Alt
    // letters and hot keys take effect first.
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

TMenuBar::TMenuBar(const TRect& bounds, TSubMenu& aMenu) : TMenuBar(bounds, new TMenu(aMenu)) {}

TMenuBar::~TMenuBar() {
    // The bar owns its menu; a box does not, because the item that holds it owns the sub-menu.
    delete menu;
}

void TMenuBar::draw() {
    MenuColors c(this);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<uint8_t>(c.normal), size.x);
    if (menu) {
        int x = 1;
        for (TMenuItem* p = menu->items; p; p = p->next) {
            if (isSeparator(p)) continue;
            int l = cstrLen(p->name);
            // An item that would reach the right edge is not drawn, but x still advances, so
            // positions match getItemRect.
            if (x + l < size.x) {
                uint16_t color = c.of(p, p == current);
                b.moveChar(x, ' ', static_cast<uint8_t>(color), 1);
                b.moveCStr(x + 1, p->name, color);
                b.moveChar(x + l + 1, ' ', static_cast<uint8_t>(color), 1);
            }
            x += l + 2;
        }
    }
    writeBuf(0, 0, size.x, 1, b);
}

TRect TMenuBar::getItemRect(TMenuItem* item) {
    TRect r(1, 0, 1, 1);
    if (!menu) return r;
    for (TMenuItem* p = menu->items; p; p = p->next) {
        if (isSeparator(p)) continue;
        // Each item spans its name plus one space on each side, starting at x 1: two items of name
        // length 4 give x 1..7 and 7..13.
        r.a.x = r.b.x;
        r.b.x += cstrLen(p->name) + 2;
        if (p == item) return r;
    }
    // An item that is not in this bar gives an empty rectangle.
    return TRect(0, 0, 0, 0);
}

// ---- TMenuBox ----

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TMenuView(boxBounds(bounds, aMenu), aMenu, aParentMenu) {
    // The shadow marks the box as a popup; pre-processing lets it receive keys ahead of other
    // views while it runs.
    state |= sfShadow;
    options |= ofPreProcess;
}

void TMenuBox::draw() {
    MenuColors c(this);
    const auto normal = static_cast<uint8_t>(c.normal);
    TDrawBuffer b;
    // One row of the frame: margin, left edge, filler, right edge, margin (CP437 glyphs).
    auto frameRow = [&](const char* glyphs, uint8_t fill) {
        b.moveChar(0, glyphs[0], normal, 1);
        b.moveChar(1, glyphs[1], normal, 1);
        b.moveChar(2, glyphs[2], fill, size.x - 4);
        b.moveChar(size.x - 2, glyphs[3], normal, 1);
        b.moveChar(size.x - 1, glyphs[4], normal, 1);
    };
    int y = 0;
    frameRow(" \xDA\xC4\xBF ", normal);
    writeBuf(0, y++, size.x, 1, b);
    if (menu) {
        // Separators take a row just like items, which keeps the row of each item equal to what
        // getItemRect counts.
        for (TMenuItem* p = menu->items; p; p = p->next) {
            if (isSeparator(p)) {
                frameRow(" \xC3\xC4\xB4 ", normal);
            } else {
                uint16_t color = c.of(p, p == current);
                frameRow(" \xB3 \xB3 ", static_cast<uint8_t>(color));
                b.moveCStr(3, p->name, color);
                if (p->command == 0)
                    b.moveChar(size.x - 4, '\x10', 0, 1);
                else if (!p->param.empty())
                    b.moveStr(size.x - 3 - textWidth(p->param), p->param,
                              static_cast<uint8_t>(color));
            }
            writeBuf(0, y++, size.x, 1, b);
        }
    }
    frameRow(" \xC0\xC4\xD9 ", normal);
    writeBuf(0, y, size.x, 1, b);
}

TRect TMenuBox::getItemRect(TMenuItem* item) {
    // Row 1 is the first item under the top frame, and separators count toward the row; the
    // rectangle excludes the frame columns.
    int y = 1;
    if (menu)
        for (TMenuItem* p = menu->items; p && p != item; p = p->next)
            ++y;
    return TRect(2, y, size.x - 2, y + 1);
}
