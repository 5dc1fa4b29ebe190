/*
 * Converts between characters and BIOS-style key codes, with the scan code in the high byte and
 * the character in the low byte, using two scan-code tables. It also builds TEvent values for
 * keys, commands, broadcasts and mouse actions. For letters and digits getAltCode and getAltChar
 * undo each other, with letters coming back upper-cased. Each event builder fills only the fields
 * of the event kind it makes.
 */
#include "ui/Keys.h"

#include "ui/Event.h"

#include <cctype>

namespace {
// Scan codes of the letter keys A..Z on a PC keyboard.
const uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Scan codes of the digit row 1..9, 0.
const uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
} // namespace

uint8_t scanCodeOfLetter(char letter) {
    // Upper-casing first lets 'a' and 'A' share a slot; anything outside A..Z gives 0, which no
    // letter scan code uses.
    int c = std::toupper(static_cast<unsigned char>(letter));
    return c >= 'A' && c <= 'Z' ? kLetterScan[c - 'A'] : 0;
}

uint16_t getAltCode(char c) {
    int u = std::toupper(static_cast<unsigned char>(c));
    if (u >= 'A' && u <= 'Z') return static_cast<uint16_t>(kLetterScan[u - 'A'] << 8);
    // The Alt digit codes are consecutive in the high byte, so '3' gives kbAlt1 + (2 << 8) =
    // 0x7A00, which is kbAlt3.
    if (u >= '1' && u <= '9') return static_cast<uint16_t>(kbAlt1 + ((u - '1') << 8));
    if (u == '0') return kbAlt0;
    if (u == '-') return kbAltMinus;
    if (u == '=') return kbAltEqual;
    if (u == ' ') return kbAltSpace;
    return 0;
}

char getAltChar(uint16_t keyCode) {
    // Alt codes carry no character, so any key with a low byte (such as kbCtrlA) is never taken as
    // an Alt key.
    if ((keyCode & 0xFF) != 0) return 0;
    uint8_t scan = keyCode >> 8;
    for (int i = 0; i < 26; ++i)
        if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
    // Letters are tried first; their scan codes never fall in the kbAlt1..kbAlt9 high bytes, so
    // the order does not change a result.
    if (keyCode >= kbAlt1 && keyCode <= kbAlt9)
        return static_cast<char>('1' + ((keyCode - kbAlt1) >> 8));
    if (keyCode == kbAlt0) return '0';
    return 0;
}

uint16_t keyCodeOfChar(unsigned char c) {
    // Enter, Tab, Esc and Backspace are tested before the 1..26 range because their control
    // characters (13, 10, 9, 8) fall inside it and need their own key codes.
    if (c == '\r' || c == '\n') return kbEnter;
    if (c == '\t') return kbTab;
    if (c == 0x1B) return kbEsc;
    if (c == 0x08 || c == 0x7F) return kbBack;
    // A control character n gets the scan code of the n-th letter, so 3 (Ctrl+C) gets the scan
    // code of C.
    if (c >= 1 && c <= 26) return static_cast<uint16_t>((kLetterScan[c - 1] << 8) | c);
    if (std::isalpha(c))
        return static_cast<uint16_t>((scanCodeOfLetter(static_cast<char>(c)) << 8) | c);
    if (c >= '1' && c <= '9') return static_cast<uint16_t>((kDigitScan[c - '0'] << 8) | c);
    if (c == '0') return static_cast<uint16_t>((kDigitScan[0] << 8) | c);
    if (c == ' ') return kbSpace;
    if (c == '-') return 0x0C2D;
    if (c == '=') return 0x0D3D;
    return c; // other characters: no scan code needed by any view
}

char getCtrlChar(uint16_t keyCode) {
    uint8_t c = keyCode & 0xFF;
    // The low byte of a Ctrl+letter key is its control character: kbCtrlC = 0x2E03 gives 3, and
    // then 'C'.
    if (c >= 1 && c <= 26) return static_cast<char>('A' + c - 1);
    return static_cast<char>(c);
}

TEvent TEvent::key(uint16_t keyCode, uint16_t controlKeyState) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    e.keyDown.controlKeyState = controlKeyState;
    // Synthetic key events carry no text, so textLength is zeroed rather than left over.
    e.keyDown.textLength = 0;
    return e;
}

TEvent TEvent::command(uint16_t cmd, void* info) {
    TEvent e;
    e.what = evCommand;
    e.message.command = cmd;
    e.message.infoPtr = info;
    return e;
}

TEvent TEvent::broadcast(uint16_t cmd, void* info) {
    // A broadcast is a command event with only 'what' changed, so both share the message layout.
    TEvent e = command(cmd, info);
    e.what = evBroadcast;
    return e;
}

TEvent TEvent::mouseEvent(uint16_t what, TPoint where, uint8_t buttons, bool doubleClick) {
    TEvent e;
    e.what = what;
    e.mouse.buttons = buttons;
    e.mouse.doubleClick = doubleClick;
    e.mouse.wheel = 0;
    e.mouse.where = where;
    // Wheel and modifiers are zeroed so that handlers reading them see no wheel motion and no
    // shift keys.
    e.mouse.controlKeyState = 0;
    return e;
}
