#include "ui/platform/InputParser.h"

#include "ui/Keys.h"
#include "ui/platform/ScreenCell.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr unsigned char ESC = 0x1B;
// A control sequence longer than this is no key or mouse report: it is dropped.
constexpr size_t kMaxSequence = 64;

// F11 and F12 as the enhanced BIOS gives them (plain, Shift, Ctrl, Alt).
constexpr uint16_t kF11[4] = {0x8500, 0x8700, 0x8900, 0x8B00};
constexpr uint16_t kF12[4] = {0x8600, 0x8800, 0x8A00, 0x8C00};

enum Special {
    spNone,
    spUp,
    spDown,
    spRight,
    spLeft,
    spHome,
    spEnd,
    spPgUp,
    spPgDn,
    spIns,
    spDel,
    spF1, // spF1 + n - 1 for Fn, up to F12
};

// The modifier state an xterm modifier parameter stands for (2 Shift, 3 Alt, 5 Ctrl, ...).
uint16_t modifierState(int param) {
    if (param < 2) return 0;
    int m = param - 1;
    uint16_t state = 0;
    if (m & 1) state |= kbShift;
    if (m & (2 | 8)) state |= kbAltShift; // Meta counts as Alt
    if (m & 4) state |= kbCtrlShift;
    return state;
}

uint16_t specialCode(int key, uint16_t state) {
    bool shift = state & kbShift, ctrl = state & kbCtrlShift, alt = state & kbAltShift;
    if (key >= spF1) {
        int n = key - spF1 + 1;
        int column = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
        if (n == 11) return kF11[column];
        if (n == 12) return kF12[column];
        static constexpr uint16_t first[4] = {kbF1, kbShiftF1, kbCtrlF1, kbAltF1};
        return static_cast<uint16_t>(first[column] + ((n - 1) << 8));
    }
    switch (key) {
    case spUp:
        return ctrl ? kbCtrlUp : kbUp;
    case spDown:
        return ctrl ? kbCtrlDown : kbDown;
    case spRight:
        return ctrl ? kbCtrlRight : kbRight;
    case spLeft:
        return ctrl ? kbCtrlLeft : kbLeft;
    case spHome:
        return ctrl ? kbCtrlHome : kbHome;
    case spEnd:
        return ctrl ? kbCtrlEnd : kbEnd;
    case spPgUp:
        return ctrl ? kbCtrlPgUp : kbPgUp;
    case spPgDn:
        return ctrl ? kbCtrlPgDn : kbPgDn;
    case spIns:
        return ctrl ? kbCtrlIns : shift ? kbShiftIns : kbIns;
    case spDel:
        return ctrl ? kbCtrlDel : shift ? kbShiftDel : kbDel;
    default:
        return kbNoKey;
    }
}

// The Linux console and rxvt send Shift-F3..F10 as the vt220's F13..F20 (Shift-F1 and F2 are
// the same as F11 and F12 there); 0 for other numbers.
int shiftedFunctionKey(int n) {
    switch (n) {
    case 25:
        return 3;
    case 26:
        return 4;
    case 28:
        return 5;
    case 29:
        return 6;
    case 31:
        return 7;
    case 32:
        return 8;
    case 33:
        return 9;
    case 34:
        return 10;
    default:
        return 0;
    }
}

// The key of "CSI n ~": vt220 and xterm editing keys and function keys.
int tildeKey(int n) {
    switch (n) {
    case 1:
    case 7:
        return spHome;
    case 2:
        return spIns;
    case 3:
        return spDel;
    case 4:
    case 8:
        return spEnd;
    case 5:
        return spPgUp;
    case 6:
        return spPgDn;
    case 23:
        return spF1 + 10;
    case 24:
        return spF1 + 11;
    default:
        break;
    }
    if (n >= 11 && n <= 15) return spF1 + n - 11;
    if (n >= 17 && n <= 21) return spF1 + n - 12;
    return spNone;
}

// The key of a final letter shared by CSI and SS3 forms (arrows, Home/End, F1-F4).
int letterKey(unsigned char c) {
    switch (c) {
    case 'A':
        return spUp;
    case 'B':
        return spDown;
    case 'C':
        return spRight;
    case 'D':
        return spLeft;
    case 'H':
        return spHome;
    case 'F':
        return spEnd;
    case 'P':
        return spF1;
    case 'Q':
        return spF1 + 1;
    case 'R':
        return spF1 + 2;
    case 'S':
        return spF1 + 3;
    default:
        return spNone;
    }
}

// rxvt marks modified arrows with lower-case finals (Shift with CSI, Ctrl with SS3).
int rxvtArrow(unsigned char c) {
    switch (c) {
    case 'a':
        return spUp;
    case 'b':
        return spDown;
    case 'c':
        return spRight;
    case 'd':
        return spLeft;
    default:
        return spNone;
    }
}

// Numeric parameters of a control sequence; -1 where one was left out.
struct Params {
    unsigned char prefix = 0; // a private marker such as '<' or '?'
    int value[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int count = 0;
    bool bad = false;

    // Only the first eight are kept; asking past them gives the default.
    int get(int i, int dflt) const {
        return i >= 0 && i < count && i < 8 && value[i] >= 0 ? value[i] : dflt;
    }
};

Params parseParams(const unsigned char* p, size_t len) {
    Params r;
    size_t j = 0;
    if (len > 0 && p[0] >= 0x3C && p[0] <= 0x3F) r.prefix = p[j++];
    int cur = -1;
    bool sub = false; // sub-parameters after ':' are ignored
    for (; j < len; ++j) {
        unsigned char b = p[j];
        if (b >= '0' && b <= '9') {
            if (!sub) cur = cur < 0 ? b - '0' : std::min(cur * 10 + (b - '0'), 100000);
        } else if (b == ';') {
            if (r.count < 8) r.value[r.count] = cur;
            ++r.count;
            cur = -1;
            sub = false;
        } else if (b == ':') {
            sub = true;
        } else {
            r.bad = true;
        }
    }
    if (r.count < 8) r.value[r.count] = cur;
    ++r.count;
    if (r.count > 8) r.bad = true;
    return r;
}
} // namespace

void TInputParser::feed(std::string_view bytes) {
    held_.append(bytes);
    run(false);
}

void TInputParser::feedWrite(std::string_view bytes, bool afterPause) {
    const bool loneEsc = held_.size() == 1 && held_[0] == static_cast<char>(ESC);
    if (!held_.empty() &&
        (afterPause || (loneEsc && !bytes.empty() && bytes[0] != '[' && bytes[0] != 'O')))
        run(true);
    feed(bytes);
}

void TInputParser::timeout() {
    run(true);
}

bool TInputParser::take(TEvent& ev) {
    if (events_.empty()) return false;
    ev = events_.front();
    events_.pop_front();
    return true;
}

void TInputParser::run(bool final) {
    auto* p = reinterpret_cast<const unsigned char*>(held_.data());
    size_t n = held_.size();
    size_t pos = 0;
    while (pos < n) {
        if (skipping_) {
            unsigned char b = p[pos];
            if (b >= 0x20 && b <= 0x3F) {
                ++pos;
            } else {
                skipping_ = false;
                if (b >= 0x40 && b <= 0x7E) ++pos; // the final byte ends it
            }
            continue;
        }
        size_t used = parse(p + pos, n - pos, final);
        if (used == 0) break;
        pos += used;
    }
    held_.erase(0, pos);
}

size_t TInputParser::parse(const unsigned char* p, size_t n, bool final) {
    if (p[0] == ESC) return parseEsc(p, n, final);
    if (p[0] < 0x80) {
        putChar(p[0], 0);
        return 1;
    }
    return parseUtf8(p, n, final, true);
}

size_t TInputParser::parseEsc(const unsigned char* p, size_t n, bool final) {
    if (n == 1) {
        if (!final) return 0;
        putKey(kbEsc, 0);
        return 1;
    }
    unsigned char d = p[1];
    if (d == '[') return parseCsi(p, n, final);
    if (d == 'O') return parseSs3(p, n, final);
    if (d == ESC) {
        // Esc in front of a sequence is Alt with it (rxvt); otherwise Esc was pressed twice.
        if (n == 2 && !final) return 0;
        if (n > 2 && (p[2] == '[' || p[2] == 'O')) {
            size_t before = events_.size();
            size_t used = parseEsc(p + 1, n - 1, final);
            if (used == 0) return 0;
            for (size_t i = before; i < events_.size(); ++i) {
                TEvent& e = events_[i];
                if (e.what != evKeyDown) continue;
                uint16_t code = e.keyDown.keyCode;
                if (code >= kbF1 && code <= kbF10 && (code & 0xFF) == 0)
                    e.keyDown.keyCode = static_cast<uint16_t>(code - kbF1 + kbAltF1);
                e.keyDown.controlKeyState |= kbAltShift;
            }
            return used + 1;
        }
        putKey(kbEsc, 0);
        return 1;
    }
    if (d >= 0x80) {
        // Alt with a non-ASCII character means nothing: dropped whole.
        size_t used = parseUtf8(p + 1, n - 1, final, false);
        return used == 0 ? 0 : used + 1;
    }
    uint16_t alt = d >= 0x20 && d < 0x7F ? getAltCode(static_cast<char>(d)) : 0;
    if (alt)
        putKey(alt, kbAltShift);
    else
        putChar(d, kbAltShift);
    return 2;
}

size_t TInputParser::parseCsi(const unsigned char* p, size_t n, bool final) {
    if (n == 2) {
        if (!final) return 0;
        putChar('[', kbAltShift);
        return 2;
    }
    if (p[2] == 'M') { // X10 mouse: three bytes of button, column and row, each plus 32
        if (n < 6) return final ? n : 0;
        putMouse(p[3] - 32, p[4] - 33, p[5] - 33, false, false);
        return 6;
    }
    if (p[2] == '[') { // Linux console F1-F5
        if (n < 4) return final ? n : 0;
        unsigned char c = p[3];
        if (c >= 'A' && c <= 'E') putKey(specialCode(spF1 + (c - 'A'), 0), 0);
        return c >= 0x20 && c <= 0x7E ? 4 : 3;
    }
    size_t i = 2;
    while (i < n) {
        // Overlong: dropped to its end at the same byte however the bytes arrived.
        if (i > kMaxSequence) {
            skipping_ = true;
            return i;
        }
        unsigned char b = p[i];
        if ((b >= 0x40 && b <= 0x7E) || b == '$') break; // rxvt ends Shift keys with '$'
        if (b < 0x20 || b > 0x3F) return i;              // broken off: the byte is read again
        ++i;
    }
    if (i == n) return final ? n : 0;
    unsigned char fin = p[i];
    Params par = parseParams(p + 2, i - 2);
    if (par.bad) return i + 1;

    if (par.prefix == '<') {
        if ((fin == 'M' || fin == 'm') && par.count == 3 && par.get(0, -1) >= 0)
            putMouse(par.get(0, 0), par.get(1, 1) - 1, par.get(2, 1) - 1, fin == 'm', true);
        return i + 1;
    }
    if (par.prefix != 0) return i + 1; // replies to queries: not input

    uint16_t state = modifierState(par.get(1, 1));
    int key = spNone;
    switch (fin) {
    case '~':
        if (int f = shiftedFunctionKey(par.get(0, 0)); f != 0) {
            key = spF1 + f - 1;
            state |= kbShift;
        } else {
            key = tildeKey(par.get(0, 0));
        }
        break;
    case '^':
        key = tildeKey(par.get(0, 0));
        state |= kbCtrlShift;
        break;
    case '@':
        key = tildeKey(par.get(0, 0));
        state |= kbCtrlShift | kbShift;
        break;
    case '$':
        key = tildeKey(par.get(0, 0));
        state |= kbShift;
        break;
    case 'Z':
        putKey(kbShiftTab, state | kbShift);
        return i + 1;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
        key = rxvtArrow(fin);
        state |= kbShift;
        break;
    default:
        key = letterKey(fin);
        break;
    }
    if (key != spNone) putKey(specialCode(key, state), state);
    return i + 1;
}

size_t TInputParser::parseSs3(const unsigned char* p, size_t n, bool final) {
    if (n == 2) {
        if (!final) return 0;
        putKey(kbAltO, kbAltShift);
        return 2;
    }
    size_t i = 2;
    while (i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) {
        if (i > kMaxSequence) {
            skipping_ = true;
            return i;
        }
        ++i;
    }
    if (i == n) return final ? n : 0;
    unsigned char fin = p[i];
    if (fin < 0x40 || fin > 0x7E) {
        if (i > 2) return i;
        putKey(kbAltO, kbAltShift); // Alt-O followed by something else
        return 2;
    }
    // Older xterms put the modifier right after SS3 ("SS3 5 P"); take the last number.
    Params par = parseParams(p + 2, i - 2);
    if (par.bad) return i + 1; // more fields than any key has
    uint16_t state = modifierState(par.get(par.count - 1, 1));
    static constexpr char keypad[] = "*+,-./0123456789"; // SS3 j .. SS3 y
    if (fin == 'M') {
        putKey(kbEnter, state);
    } else if (fin == 'X') {
        putChar('=', state);
    } else if (fin >= 'j' && fin <= 'y') {
        putChar(static_cast<unsigned char>(keypad[fin - 'j']), state);
    } else if (int key = rxvtArrow(fin); key != spNone) {
        putKey(specialCode(key, state | kbCtrlShift), state | kbCtrlShift);
    } else if (int key2 = letterKey(fin); key2 != spNone) {
        putKey(specialCode(key2, state), state);
    }
    return i + 1;
}

size_t TInputParser::parseUtf8(const unsigned char* p, size_t n, bool final, bool emit) {
    unsigned char b0 = p[0];
    size_t len = b0 >= 0xC2 && b0 <= 0xDF   ? 2
                 : b0 >= 0xE0 && b0 <= 0xEF ? 3
                 : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                            : 0;
    if (len == 0) return 1; // a stray byte
    for (size_t i = 1; i < len && i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return i; // broken off: the byte is read again
    if (n < len) return final ? n : 0;
    char32_t ch = 0;
    std::string_view seq(reinterpret_cast<const char*>(p), len);
    if (textdetail::utf8SequenceLength(seq, ch) == 0) return len; // overlong or surrogate
    if (emit && ch >= 0xA0) {                                     // C1 controls are no text
        TEvent ev = TEvent::key(kbNoKey, 0);
        std::memcpy(ev.keyDown.text, p, len);
        ev.keyDown.text[len] = 0;
        ev.keyDown.textLength = static_cast<uint8_t>(len);
        events_.push_back(ev);
    }
    return len;
}

void TInputParser::putKey(uint16_t keyCode, uint16_t state) {
    if (keyCode != kbNoKey) events_.push_back(TEvent::key(keyCode, state));
}

void TInputParser::putChar(unsigned char c, uint16_t state) {
    switch (c) {
    case 0x00:
        return; // Ctrl-Space: no PC key
    case 0x08:
    case 0x7F:
        putKey(kbBack, state);
        return;
    case 0x09:
        putKey(kbTab, state);
        return;
    case 0x0A:
    case 0x0D:
        putKey(kbEnter, state);
        return;
    case ESC:
        putKey(kbEsc, state);
        return;
    default:
        break;
    }
    if (c < 0x20) state |= kbCtrlShift;
    if (c < 0x7F) putKey(keyCodeOfChar(c), state);
}

void TInputParser::putMouse(int code, int x, int y, bool release, bool sgr) {
    if (code < 0 || (code & 128)) return; // buttons 8 and up
    uint16_t state = 0;
    if (code & 4) state |= kbShift;
    if (code & 8) state |= kbAltShift;
    if (code & 16) state |= kbCtrlShift;
    TPoint where{std::max(x, 0), std::max(y, 0)};
    int button = code & 3;
    TEvent ev;
    if (code & 64) { // the wheel; 66 and 67 are sideways
        if (release || button > 1) return;
        ev = TEvent::mouseEvent(evMouseWheel, where, buttons_);
        ev.mouse.wheel = button == 0 ? mwUp : mwDown;
    } else {
        static constexpr uint8_t masks[4] = {mbLeftButton, mbMiddleButton, mbRightButton, 0};
        uint8_t mask = masks[button];
        if (code & 32) { // motion
            uint8_t held = buttons_ | mask;
            if (held == 0) return;
            ev = TEvent::mouseEvent(evMouseMove, where, held);
        } else if (release || (!sgr && button == 3)) {
            // The old form does not tell which button went up.
            buttons_ = sgr ? buttons_ & ~mask : 0;
            ev = TEvent::mouseEvent(evMouseUp, where, buttons_);
        } else if (mask == 0) {
            return;
        } else {
            buttons_ |= mask;
            ev = TEvent::mouseEvent(evMouseDown, where, mask);
        }
    }
    ev.mouse.controlKeyState = state;
    events_.push_back(ev);
}
