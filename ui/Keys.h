// Key codes: the PC BIOS scan code in the high byte, the character in the low byte.
#pragma once

#include <cstdint>

// Modifier state bits, as the BIOS keeps them.
constexpr uint16_t kbRightShift = 0x0001;
constexpr uint16_t kbLeftShift = 0x0002;
constexpr uint16_t kbShift = kbLeftShift | kbRightShift;
constexpr uint16_t kbCtrlShift = 0x0004;
constexpr uint16_t kbAltShift = 0x0008;

constexpr uint16_t kbNoKey = 0x0000;

constexpr uint16_t kbEsc = 0x011B;
constexpr uint16_t kbBack = 0x0E08;
constexpr uint16_t kbTab = 0x0F09;
constexpr uint16_t kbShiftTab = 0x0F00;
constexpr uint16_t kbEnter = 0x1C0D;
constexpr uint16_t kbCtrlEnter = 0x1C0A;
constexpr uint16_t kbCtrlBack = 0x0E7F;
constexpr uint16_t kbSpace = 0x3920;

constexpr uint16_t kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00;
constexpr uint16_t kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400;
constexpr uint16_t kbShiftF1 = 0x5400, kbShiftF2 = 0x5500, kbShiftF3 = 0x5600, kbShiftF4 = 0x5700,
                   kbShiftF5 = 0x5800, kbShiftF6 = 0x5900, kbShiftF7 = 0x5A00, kbShiftF8 = 0x5B00,
                   kbShiftF9 = 0x5C00, kbShiftF10 = 0x5D00;
constexpr uint16_t kbCtrlF1 = 0x5E00, kbCtrlF2 = 0x5F00, kbCtrlF3 = 0x6000, kbCtrlF4 = 0x6100,
                   kbCtrlF5 = 0x6200, kbCtrlF6 = 0x6300, kbCtrlF7 = 0x6400, kbCtrlF8 = 0x6500,
                   kbCtrlF9 = 0x6600, kbCtrlF10 = 0x6700;
constexpr uint16_t kbAltF1 = 0x6800, kbAltF2 = 0x6900, kbAltF3 = 0x6A00, kbAltF4 = 0x6B00,
                   kbAltF5 = 0x6C00, kbAltF6 = 0x6D00, kbAltF7 = 0x6E00, kbAltF8 = 0x6F00,
                   kbAltF9 = 0x7000, kbAltF10 = 0x7100;

constexpr uint16_t kbHome = 0x4700, kbUp = 0x4800, kbPgUp = 0x4900, kbLeft = 0x4B00;
constexpr uint16_t kbRight = 0x4D00, kbEnd = 0x4F00, kbDown = 0x5000, kbPgDn = 0x5100;
constexpr uint16_t kbIns = 0x5200, kbDel = 0x5300;
constexpr uint16_t kbCtrlLeft = 0x7300, kbCtrlRight = 0x7400, kbCtrlEnd = 0x7500;
constexpr uint16_t kbCtrlPgDn = 0x7600, kbCtrlHome = 0x7700, kbCtrlPgUp = 0x8400;
constexpr uint16_t kbCtrlUp = 0x8D00, kbCtrlDown = 0x9100;
constexpr uint16_t kbCtrlIns = 0x0400, kbShiftIns = 0x0500, kbCtrlDel = 0x0600, kbShiftDel = 0x0700;

constexpr uint16_t kbAltQ = 0x1000, kbAltW = 0x1100, kbAltE = 0x1200, kbAltR = 0x1300,
                   kbAltT = 0x1400, kbAltY = 0x1500, kbAltU = 0x1600, kbAltI = 0x1700,
                   kbAltO = 0x1800, kbAltP = 0x1900, kbAltA = 0x1E00, kbAltS = 0x1F00,
                   kbAltD = 0x2000, kbAltF = 0x2100, kbAltG = 0x2200, kbAltH = 0x2300,
                   kbAltJ = 0x2400, kbAltK = 0x2500, kbAltL = 0x2600, kbAltZ = 0x2C00,
                   kbAltX = 0x2D00, kbAltC = 0x2E00, kbAltV = 0x2F00, kbAltB = 0x3000,
                   kbAltN = 0x3100, kbAltM = 0x3200;
constexpr uint16_t kbAlt1 = 0x7800, kbAlt2 = 0x7900, kbAlt3 = 0x7A00, kbAlt4 = 0x7B00,
                   kbAlt5 = 0x7C00, kbAlt6 = 0x7D00, kbAlt7 = 0x7E00, kbAlt8 = 0x7F00,
                   kbAlt9 = 0x8000, kbAlt0 = 0x8100;
constexpr uint16_t kbAltMinus = 0x8200, kbAltEqual = 0x8300, kbAltSpace = 0x0200;

// Ctrl+letter: the BIOS gives the letter's scan code and the control character.
constexpr uint16_t kbCtrlA = 0x1E01, kbCtrlB = 0x3002, kbCtrlC = 0x2E03, kbCtrlD = 0x2004,
                   kbCtrlE = 0x1205, kbCtrlF = 0x2106, kbCtrlG = 0x2207, kbCtrlH = 0x2308,
                   kbCtrlI = 0x1709, kbCtrlJ = 0x240A, kbCtrlK = 0x250B, kbCtrlL = 0x260C,
                   kbCtrlM = 0x320D, kbCtrlN = 0x310E, kbCtrlO = 0x180F, kbCtrlP = 0x1910,
                   kbCtrlQ = 0x1011, kbCtrlR = 0x1312, kbCtrlS = 0x1F13, kbCtrlT = 0x1414,
                   kbCtrlU = 0x1615, kbCtrlV = 0x2F16, kbCtrlW = 0x1117, kbCtrlX = 0x2D18,
                   kbCtrlY = 0x1519, kbCtrlZ = 0x2C1A;

// The scan code of a letter key ('A'..'Z'), and the Alt code built from it.
uint8_t scanCodeOfLetter(char letter);
uint16_t getAltCode(char c);       // 'x' -> kbAltX; 0 when c has no Alt code
char getAltChar(uint16_t keyCode); // kbAltX -> 'X'; 0 when none
// The key code of a printable character as the BIOS gives it (scan code and character).
uint16_t keyCodeOfChar(unsigned char c);
