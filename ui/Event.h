// Events and the framework's command codes: what the queue delivers to views.
#pragma once

#include "ui/Geometry.h"

#include <cstdint>

// Event classes.
constexpr uint16_t evNothing = 0x0000;
constexpr uint16_t evMouseDown = 0x0001;
constexpr uint16_t evMouseUp = 0x0002;
constexpr uint16_t evMouseMove = 0x0004;
constexpr uint16_t evMouseAuto = 0x0008;
constexpr uint16_t evKeyDown = 0x0010;
constexpr uint16_t evMouseWheel = 0x0020;
constexpr uint16_t evCommand = 0x0100;
constexpr uint16_t evBroadcast = 0x0200;

constexpr uint16_t evMouse = evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel;
constexpr uint16_t evKeyboard = evKeyDown;
constexpr uint16_t evMessage = 0xFF00;

// Event masks of a group's routing.
constexpr uint16_t positionalEvents = evMouse;
constexpr uint16_t focusedEvents = evKeyboard | evCommand;

// Mouse buttons and wheel directions.
constexpr uint8_t mbLeftButton = 0x01;
constexpr uint8_t mbRightButton = 0x02;
constexpr uint8_t mbMiddleButton = 0x04;
constexpr int8_t mwUp = -1;
constexpr int8_t mwDown = 1;

// Standard commands.
constexpr uint16_t cmValid = 0;
constexpr uint16_t cmQuit = 1;
constexpr uint16_t cmError = 2;
constexpr uint16_t cmMenu = 3;
constexpr uint16_t cmClose = 4;
constexpr uint16_t cmZoom = 5;
constexpr uint16_t cmResize = 6;
constexpr uint16_t cmNext = 7;
constexpr uint16_t cmPrev = 8;
constexpr uint16_t cmHelp = 9;
constexpr uint16_t cmOK = 10;
constexpr uint16_t cmCancel = 11;
constexpr uint16_t cmYes = 12;
constexpr uint16_t cmNo = 13;
constexpr uint16_t cmDefault = 14;
constexpr uint16_t cmCut = 20;
constexpr uint16_t cmCopy = 21;
constexpr uint16_t cmPaste = 22;
constexpr uint16_t cmUndo = 23;
constexpr uint16_t cmClear = 24;
constexpr uint16_t cmTile = 25;
constexpr uint16_t cmCascade = 26;

// Standard broadcasts.
constexpr uint16_t cmReceivedFocus = 50;
constexpr uint16_t cmReleasedFocus = 51;
constexpr uint16_t cmCommandSetChanged = 52;
constexpr uint16_t cmScrollBarChanged = 53;
constexpr uint16_t cmScrollBarClicked = 54;
constexpr uint16_t cmSelectWindowNum = 55;
constexpr uint16_t cmListItemSelected = 56;
constexpr uint16_t cmRecordHistory = 60;
// Sent to every view after the screen changed its size.
constexpr uint16_t cmScreenResized = 61;

struct MouseEventType {
    uint8_t buttons;
    bool doubleClick;
    int8_t wheel; // mwUp or mwDown for evMouseWheel
    TPoint where;
    uint16_t controlKeyState;
};

struct CharScanType {
    uint8_t charCode;
    uint8_t scanCode;
};

struct KeyDownEvent {
    union {
        uint16_t keyCode;
        CharScanType charScan;
    };
    uint16_t controlKeyState;
    // The typed character as UTF-8 when it is not plain ASCII (charCode is 0 then).
    char text[5];
    uint8_t textLength;
};

struct MessageEvent {
    uint16_t command;
    union {
        void* infoPtr;
        long infoLong;
        uint16_t infoWord;
        int16_t infoInt;
        uint8_t infoByte;
        char infoChar;
    };
};

struct TEvent {
    uint16_t what;
    union {
        MouseEventType mouse;
        KeyDownEvent keyDown;
        MessageEvent message;
    };

    TEvent() : what(evNothing), message{0, {nullptr}} { keyDown.textLength = 0; }

    static TEvent key(uint16_t keyCode, uint16_t controlKeyState = 0);
    static TEvent command(uint16_t cmd, void* info = nullptr);
    static TEvent broadcast(uint16_t cmd, void* info = nullptr);
    static TEvent mouseEvent(uint16_t what, TPoint where, uint8_t buttons = mbLeftButton,
                             bool doubleClick = false);
};

// A key typed with Ctrl turns letters into control codes; this gives the plain letter.
char getCtrlChar(uint16_t keyCode);
