/*
 * Builds status definitions as linked lists with the + operators and picks the definition whose
 * min..max range holds the current help context. Its items are drawn left to right, followed by an
 * optional hint. Each item takes its text plus a blank on either side. A left press highlights the
 * item under the pointer and posts its command on release, and a matching key turns the event into
 * that command. The status line deletes the definitions and their items, so both must come from
 * new.
 */
#include "ui/StatusLine.h"

#include "ui/Keys.h"
#include "ui/Program.h"

namespace {
// Between the items and the hint text (CP437 vertical bar).
constexpr std::string_view kHintSeparator = "\xB3 ";
} // namespace

TStatusItem::TStatusItem(const char* aText, uint16_t aKeyCode, uint16_t aCommand,
                         TStatusItem* aNext)
    : next(aNext), text(aText ? aText : ""), hasText(aText && *aText), command(aCommand),
      keyCode(aKeyCode) {}

TStatusItem::~TStatusItem() = default;

TStatusDef::TStatusDef(uint16_t aMin, uint16_t aMax, TStatusItem* someItems, TStatusDef* aNext)
    : next(aNext), min(aMin), max(aMax), items(someItems) {}

TStatusDef::~TStatusDef() {
    // A definition deletes its whole item chain, so an item must not be shared between
    // definitions.
    while (items) {
        TStatusItem* p = items;
        items = p->next;
        delete p;
    }
}

TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2) {
    // The item goes to the last definition of the chain.
    TStatusDef* def = &s1;
    while (def->next)
        def = def->next;
    if (!def->items) {
        def->items = &s2;
    } else {
        TStatusItem* p = def->items;
        while (p->next)
            p = p->next;
        p->next = &s2;
    }
    return s1;
}

// Appends s2, together with any definitions already linked after it, to the end of s1's chain.
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2) {
    TStatusDef* def = &s1;
    while (def->next)
        def = def->next;
    def->next = &s2;
    return s1;
}

TStatusItem& operator+(TStatusItem& s1, TStatusItem& s2) {
    TStatusItem* p = &s1;
    while (p->next)
        p = p->next;
    p->next = &s2;
    return s1;
}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef& aDefs) : TView(bounds), defs(&aDefs) {
    // ofPreProcess makes the line handle events in the preprocess pass, so its key bindings are
    // checked early.
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    findItems();
}

TStatusLine::~TStatusLine() {
    // Each definition deletes its own items in turn.
    while (defs) {
        TStatusDef* d = defs;
        defs = d->next;
        delete d;
    }
}

TPalette& TStatusLine::getPalette() const {
    static TPalette palette("\x02\x03\x04\x05\x06\x07", 6);
    return palette;
}

std::string TStatusLine::hint(uint16_t) {
    return {};
}

void TStatusLine::findItems() {
    TStatusDef* d = defs;
    // When ranges overlap, the first definition in list order wins; when none matches, no items
    // are shown.
    while (d && (helpCtx < d->min || helpCtx > d->max))
        d = d->next;
    items = d ? d->items : nullptr;
}

void TStatusLine::update() {
    // The top view is preferred, then the application; with neither, hcNoContext is used.
    TView* p = TheTopView ? TheTopView : static_cast<TView*>(TProgram::application);
    uint16_t h = p ? p->getHelpCtx() : hcNoContext;
    if (h != helpCtx) {
        helpCtx = h;
        findItems();
        drawView();
    }
}

void TStatusLine::draw() {
    drawSelect(nullptr);
}

void TStatusLine::drawSelect(TStatusItem* selected) {
    // Each colour packs two palette indices, one per byte, which getColor maps; moveCStr receives
    // both bytes.
    const uint16_t cNormal = getColor(0x0301);
    const uint16_t cSelect = getColor(0x0604);
    const uint16_t cNormDisabled = getColor(0x0202);
    const uint16_t cSelDisabled = getColor(0x0505);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<uint8_t>(cNormal), size.x);
    int x = 0;
    for (TStatusItem* t = items; t; t = t->next) {
        if (!t->hasText) continue;
        int l = cstrLen(t->text);
        // An item that does not fit is not drawn, but x still grows by its width, so every later
        // item is skipped too.
        if (x + l < size.x) {
            uint16_t color = commandEnabled(t->command)
                                 ? (t == selected ? cSelect : cNormal)
                                 : (t == selected ? cSelDisabled : cNormDisabled);
            b.moveChar(x, ' ', static_cast<uint8_t>(color), 1);
            b.moveCStr(x + 1, t->text, color);
            b.moveChar(x + l + 1, ' ', static_cast<uint8_t>(color), 1);
        }
        x += l + 2;
    }
    // The hint needs at least three free columns. Items of 4 and 6 characters take 6 and 8
    // columns, so x is 14, the separator fills columns 14 and 15, and the hint starts at 16.
    if (x < size.x - 2) {
        std::string h = hint(helpCtx);
        if (!h.empty()) {
            b.moveGlyphs(x, kHintSeparator, static_cast<uint8_t>(cNormal));
            x += 2;
            b.moveStr(x, h, static_cast<uint8_t>(cNormal), size.x - x);
        }
    }
    writeLine(0, 0, size.x, 1, b);
}

TStatusItem* TStatusLine::itemMouseIsIn(TPoint mouse) {
    if (mouse.y != 0) return nullptr;
    int x = 0;
    for (TStatusItem* t = items; t; t = t->next) {
        if (!t->hasText) continue;
        // Walks the same widths as drawSelect, the text plus two blanks for each item with text.
        int end = x + cstrLen(t->text) + 2;
        if (mouse.x >= x && mouse.x < end) return t;
        x = end;
    }
    return nullptr;
}

void TStatusLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        // Right clicks are left to the program.
        if (!(event.mouse.buttons & mbLeftButton)) break;
        // The item under the mouse is highlighted while the button is held; the command goes
        // when the button is released over it.
        TStatusItem* t = nullptr;
        bool first = true;
        // The first pass always draws, even when nothing is under the pointer; after that, only a
        // change of item redraws. t ends as the item under the last event, which is the release.
        do {
            TStatusItem* under = itemMouseIsIn(makeLocal(event.mouse.where));
            if (first || under != t) drawSelect(t = under);
            first = false;
        } while (mouseEvent(event, evMouseMove));
        // A disabled item is highlighted while held but posts nothing.
        if (t && commandEnabled(t->command)) {
            TEvent e = TEvent::command(t->command);
            putEvent(e);
        }
        clearEvent(event);
        // Redraws with no item highlighted.
        drawView();
        break;
    }
    case evKeyDown:
        for (TStatusItem* t = items; t; t = t->next) {
            if (t->keyCode != kbNoKey && event.keyDown.keyCode == t->keyCode &&
                commandEnabled(t->command)) {
                // The key event is rewritten into the command rather than cleared, so the next
                // handler sees a command event.
                event = TEvent::command(t->command);
                return;
            }
        }
        break;
    case evBroadcast:
        // Enabled and disabled items are drawn in different colours, so a change to the command
        // set needs a redraw.
        if (event.message.command == cmCommandSetChanged) drawView();
        break;
    default:
        break;
    }
}
