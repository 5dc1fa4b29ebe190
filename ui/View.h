// TView: the base of everything on the screen; a rectangle that draws itself, takes events,
// maps colours through its owners' palettes and moves dialog data.
#pragma once

#include "ui/CommandSet.h"
#include "ui/DrawBuffer.h"
#include "ui/Event.h"
#include "ui/Geometry.h"
#include "ui/Palette.h"

#include <cstdint>
#include <string>

class TGroup;

// State flags.
constexpr uint16_t sfVisible = 0x001;
constexpr uint16_t sfCursorVis = 0x002;
constexpr uint16_t sfCursorIns = 0x004;
constexpr uint16_t sfShadow = 0x008;
constexpr uint16_t sfActive = 0x010;
constexpr uint16_t sfSelected = 0x020;
constexpr uint16_t sfFocused = 0x040;
constexpr uint16_t sfDragging = 0x080;
constexpr uint16_t sfDisabled = 0x100;
constexpr uint16_t sfModal = 0x200;
constexpr uint16_t sfDefault = 0x400;
constexpr uint16_t sfExposed = 0x800;

// Option flags.
constexpr uint16_t ofSelectable = 0x001;
constexpr uint16_t ofTopSelect = 0x002;
constexpr uint16_t ofFirstClick = 0x004;
constexpr uint16_t ofFramed = 0x008;
constexpr uint16_t ofPreProcess = 0x010;
constexpr uint16_t ofPostProcess = 0x020;
constexpr uint16_t ofBuffered = 0x040;
constexpr uint16_t ofTileable = 0x080;
constexpr uint16_t ofCenterX = 0x100;
constexpr uint16_t ofCenterY = 0x200;
constexpr uint16_t ofCentered = 0x300;
constexpr uint16_t ofValidate = 0x400;

// Grow modes: which edges follow the owner's lower-right corner when it changes size.
constexpr uint8_t gfGrowLoX = 0x01;
constexpr uint8_t gfGrowLoY = 0x02;
constexpr uint8_t gfGrowHiX = 0x04;
constexpr uint8_t gfGrowHiY = 0x08;
constexpr uint8_t gfGrowAll = 0x0F;
constexpr uint8_t gfGrowRel = 0x10;

// Drag modes.
constexpr uint8_t dmDragMove = 0x01;
constexpr uint8_t dmDragGrow = 0x02;
constexpr uint8_t dmLimitLoX = 0x10;
constexpr uint8_t dmLimitLoY = 0x20;
constexpr uint8_t dmLimitHiX = 0x40;
constexpr uint8_t dmLimitHiY = 0x80;
constexpr uint8_t dmLimitAll = 0xF0;

// Help contexts of the framework.
constexpr uint16_t hcNoContext = 0;
constexpr uint16_t hcDragging = 1;

// The attribute of a colour index outside a palette.
constexpr uint8_t errorAttr = 0xCF;
// The attribute of a cell under a shadow.
constexpr uint8_t shadowAttr = 0x08;

class TView {
  public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Geometry.
    TRect getBounds() const;
    TRect getExtent() const;
    TRect getClipRect() const;
    bool containsMouse(const TEvent& event) const;
    bool mouseInView(TPoint mouse) const;
    TPoint makeGlobal(TPoint source) const;
    TPoint makeLocal(TPoint source) const;
    void locate(TRect& bounds);
    virtual void sizeLimits(TPoint& min, TPoint& max);
    virtual void calcBounds(TRect& bounds, TPoint delta);
    virtual void changeBounds(const TRect& bounds);
    void setBounds(const TRect& bounds);
    void growTo(int x, int y);
    void moveTo(int x, int y);
    // Moves or resizes the view with the mouse or the keyboard (the event that started it).
    virtual void dragView(TEvent& event, uint8_t mode, TRect& limits, TPoint minSize,
                          TPoint maxSize);

    // Drawing.
    virtual void draw();
    void drawView();
    bool exposed() const;
    // True when the cell at 'local' is on the screen and nothing lies in front of it.
    bool isCellVisible(TPoint local) const;
    void writeBuf(int x, int y, int w, int h, const TDrawBuffer& b);
    void writeBuf(int x, int y, int w, int h, const TScreenCell* cells);
    void writeLine(int x, int y, int w, int h, const TDrawBuffer& b);
    void writeChar(int x, int y, char c, uint8_t color, int count);
    void writeStr(int x, int y, std::string_view str, uint8_t color);

    // Colours.
    virtual TPalette& getPalette() const;
    uint8_t mapColor(uint8_t color) const;
    // Maps both bytes: the low byte and the high byte are colour indexes.
    uint16_t getColor(uint16_t color) const;

    // Events.
    virtual void handleEvent(TEvent& event);
    void clearEvent(TEvent& event);
    virtual void getEvent(TEvent& event);
    virtual void putEvent(TEvent& event);
    bool eventAvail();
    // Reads events until one in 'mask' arrives (true) or the mouse button is released (false).
    bool mouseEvent(TEvent& event, uint16_t mask);
    void keyEvent(TEvent& event);
    virtual void endModal(uint16_t command);
    virtual uint16_t execute();
    virtual bool valid(uint16_t command);

    // State.
    virtual void setState(uint16_t aState, bool enable);
    bool getState(uint16_t aState) const { return (state & aState) == aState; }
    void hide();
    void show();
    void select();
    bool focus();
    bool isSelected() const { return (state & sfSelected) != 0; }
    void makeFirst();
    void putInFrontOf(TView* target);
    TView* topView();
    TView* next() const; // the view behind this one in the owner, or null
    TView* prev() const; // the view in front of this one in the owner, or null

    // Cursor.
    void setCursor(int x, int y);
    void showCursor();
    void hideCursor();
    void normalCursor();
    void blockCursor();

    // Help.
    virtual uint16_t getHelpCtx();

    // Dialog data: 'rec' points into the dialog's data record.
    virtual uint16_t dataSize();
    virtual void getData(void* rec);
    virtual void setData(void* rec);

    // Commands.
    static bool commandEnabled(uint16_t command);
    static void enableCommands(const TCommandSet& commands);
    static void disableCommands(const TCommandSet& commands);
    static void enableCommand(uint16_t command);
    static void disableCommand(uint16_t command);
    static void getCommands(TCommandSet& commands);
    static void setCommands(const TCommandSet& commands);

    TGroup* owner = nullptr;
    TPoint origin;
    TPoint size;
    TPoint cursor;
    uint8_t growMode = 0;
    uint8_t dragMode = dmLimitLoY;
    uint16_t helpCtx = hcNoContext;
    uint16_t state = sfVisible;
    uint16_t options = 0;
    uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

    static TCommandSet curCommandSet;
    static bool commandSetChanged;
    static TView* TheTopView;
};

// Sends an event to 'receiver' and returns the info pointer of the view that took it, or null.
void* message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr);

// Makes 'root' the view whose tree is on the screen (the program); views outside it never draw.
void setScreenRoot(TView* root);

// The owning view of a pointer that may be null.
template <class T> void destroy(T*& p) {
    delete p;
    p = nullptr;
}
