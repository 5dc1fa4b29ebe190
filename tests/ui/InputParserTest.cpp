/*
 * Checks that TInputParser turns terminal input bytes into key, text and mouse events. A case
 * feeds bytes with feed or feedWrite, may call timeout to resolve a held Esc or unfinished
 * sequence, then drains take() into strings from describe, so expected and actual events compare
 * as readable text. Most tables run twice: once as a single feed and once one byte per feed. This
 * shows that where the input is split never changes the events. hasPending tells whether the
 * parser holds bytes that only a timeout can settle.
 */
#include "ui/platform/InputParser.h"
#include "ui/Keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {
// Formats a value as four upper-case hex digits. A uint16_t never needs more than four, so the
// 8-byte buffer always has room for the digits and the terminating NUL.
std::string hex(uint16_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// One event as text, so that a failing case shows what came out.
std::string describe(const TEvent& e) {
    // Every field a test could get wrong goes into the string, so a failed EXPECT_EQ shows the
    // whole event. Kinds other than keys and mouse fall to the default branch and print only what.
    switch (e.what) {
    case evKeyDown:
        // A nonzero textLength marks a UTF-8 character event; these print their bytes and code but
        // not controlKeyState.
        if (e.keyDown.textLength)
            return "text " + std::string(e.keyDown.text, e.keyDown.textLength) + " code " +
                   hex(e.keyDown.keyCode);
        return "key " + hex(e.keyDown.keyCode) + " state " + hex(e.keyDown.controlKeyState);
    case evMouseDown:
    case evMouseUp:
    case evMouseMove:
    case evMouseWheel: {
        // Anything reaching this case that is not down, up or move is labelled wheel, since
        // evMouseWheel is the only other label here.
        const char* kind = e.what == evMouseDown   ? "down"
                           : e.what == evMouseUp   ? "up"
                           : e.what == evMouseMove ? "move"
                                                   : "wheel";
        return std::string(kind) + " " + std::to_string(e.mouse.where.x) + "," +
               std::to_string(e.mouse.where.y) + " buttons " + std::to_string(e.mouse.buttons) +
               " wheel " + std::to_string(e.mouse.wheel) + " state " + hex(e.mouse.controlKeyState);
    }
    default:
        return "what " + hex(e.what);
    }
}

// Builds the expected event through TEvent::key and the same describe, so expected and actual
// strings differ only when the events do.
std::string key(uint16_t code, uint16_t state = 0) {
    return describe(TEvent::key(code, state));
}

// mouseEvent takes only kind, position and buttons, so wheel and modifier state are set on the
// result afterwards.
std::string mouse(uint16_t what, int x, int y, uint8_t buttons, int8_t wheel = 0,
                  uint16_t state = 0) {
    TEvent e = TEvent::mouseEvent(what, {x, y}, buttons);
    e.mouse.wheel = wheel;
    e.mouse.controlKeyState = state;
    return describe(e);
}

// Collects events until take returns false. Bytes the parser still holds, such as a lone Esc,
// yield nothing here until a timeout resolves them.
std::vector<std::string> drain(TInputParser& p) {
    std::vector<std::string> out;
    TEvent e;
    while (p.take(e))
        out.push_back(describe(e));
    return out;
}

// Feeds the bytes in one piece and, when asked, lets the Esc time run out afterwards.
std::vector<std::string> parse(const std::string& bytes, bool thenTimeout = false) {
    TInputParser p;
    p.feed(bytes);
    // The timeout comes only after the whole feed, so it can only settle what is left held at the
    // very end.
    if (thenTimeout) p.timeout();
    return drain(p);
}

std::vector<std::string> parseByteByByte(const std::string& bytes) {
    // A fresh parser per call, fed one byte at a time, so every decode must survive state carried
    // between feed calls.
    TInputParser p;
    for (char c : bytes)
        p.feed(std::string(1, c));
    return drain(p);
}

// One input sequence and the single key event it must produce.
struct KeyCase {
    std::string bytes;
    uint16_t code;
    uint16_t state;
};

// Each entry must decode to exactly one key event, both when fed whole and when fed byte by byte.
// Modifier keys appear twice: as part of the code (kbCtrlLeft, kbAltF3) and again as bits in the
// state.
const KeyCase kKeyCases[] = {
    // Plain characters and control keys.
    {"a", keyCodeOfChar('a'), 0},
    {"Z", keyCodeOfChar('Z'), 0},
    {"7", keyCodeOfChar('7'), 0},
    {" ", kbSpace, 0},
    {"\r", kbEnter, 0},
    {"\n", kbEnter, 0},
    {"\t", kbTab, 0},
    {"\x7f", kbBack, 0},
    {"\x08", kbBack, 0},
    {"\x01", kbCtrlA, kbCtrlShift},
    {"\x03", kbCtrlC, kbCtrlShift},
    {"\x19", kbCtrlY, kbCtrlShift},
    {"\x1b[Z", kbShiftTab, kbShift},
    // Function keys: xterm SS3, vt220 CSI n ~, Linux console CSI [ X, rxvt Esc prefix.
    {"\x1bOP", kbF1, 0},
    {"\x1bOQ", kbF2, 0},
    {"\x1bOR", kbF3, 0},
    {"\x1bOS", kbF4, 0},
    {"\x1b[11~", kbF1, 0},
    {"\x1b[12~", kbF2, 0},
    {"\x1b[13~", kbF3, 0},
    {"\x1b[14~", kbF4, 0},
    {"\x1b[15~", kbF5, 0},
    {"\x1b[17~", kbF6, 0},
    {"\x1b[18~", kbF7, 0},
    {"\x1b[19~", kbF8, 0},
    {"\x1b[20~", kbF9, 0},
    {"\x1b[21~", kbF10, 0},
    {"\x1b[[A", kbF1, 0},
    {"\x1b[[C", kbF3, 0},
    {"\x1b[[E", kbF5, 0},
    {"\x1b[1;2P", kbShiftF1, kbShift},
    {"\x1b[1;5Q", kbCtrlF2, kbCtrlShift},
    {"\x1b[1;3R", kbAltF3, kbAltShift},
    {"\x1b[13;3~", kbAltF3, kbAltShift},
    {"\x1bO3R", kbAltF3, kbAltShift},
    {"\x1b\x1bOR", kbAltF3, kbAltShift},
    {"\x1b[15;5~", kbCtrlF5, kbCtrlShift},
    {"\x1b[21;2~", kbShiftF10, kbShift},
    {"\x1b[20;3~", kbAltF9, kbAltShift},
    {"\x1b[24~", 0x8600, 0},          // F12
    {"\x1b[25~", kbShiftF3, kbShift}, // Linux console and rxvt
    {"\x1b[34~", kbShiftF10, kbShift},
    // Cursor and editing keys.
    {"\x1b[A", kbUp, 0},
    {"\x1b[B", kbDown, 0},
    {"\x1b[C", kbRight, 0},
    {"\x1b[D", kbLeft, 0},
    {"\x1bOA", kbUp, 0},
    {"\x1bOD", kbLeft, 0},
    {"\x1b[H", kbHome, 0},
    {"\x1b[F", kbEnd, 0},
    {"\x1bOH", kbHome, 0},
    {"\x1bOF", kbEnd, 0},
    {"\x1b[1~", kbHome, 0},
    {"\x1b[7~", kbHome, 0},
    {"\x1b[4~", kbEnd, 0},
    {"\x1b[8~", kbEnd, 0},
    {"\x1b[2~", kbIns, 0},
    {"\x1b[3~", kbDel, 0},
    {"\x1b[5~", kbPgUp, 0},
    {"\x1b[6~", kbPgDn, 0},
    // Modified cursor keys: Ctrl has its own codes, Shift and Alt only set the state.
    {"\x1b[1;5D", kbCtrlLeft, kbCtrlShift},
    {"\x1b[1;5C", kbCtrlRight, kbCtrlShift},
    {"\x1b[1;5A", kbCtrlUp, kbCtrlShift},
    {"\x1b[5;5~", kbCtrlPgUp, kbCtrlShift},
    {"\x1b[6;5~", kbCtrlPgDn, kbCtrlShift},
    {"\x1b[1;5H", kbCtrlHome, kbCtrlShift},
    {"\x1b[1;5F", kbCtrlEnd, kbCtrlShift},
    {"\x1b[1;2A", kbUp, kbShift},
    {"\x1b[1;2D", kbLeft, kbShift},
    {"\x1b[1;6C", kbCtrlRight, kbCtrlShift | kbShift},
    {"\x1b[1;3B", kbDown, kbAltShift},
    {"\x1b[3;2~", kbShiftDel, kbShift},
    {"\x1b[2;2~", kbShiftIns, kbShift},
    {"\x1b[2;5~", kbCtrlIns, kbCtrlShift},
    {"\x1b[3;5~", kbCtrlDel, kbCtrlShift},
    {"\x1b[a", kbUp, kbShift},           // rxvt Shift-Up
    {"\x1bOd", kbCtrlLeft, kbCtrlShift}, // rxvt Ctrl-Left
    {"\x1b[5^", kbCtrlPgUp, kbCtrlShift},
    {"\x1b\x1b[A", kbUp, kbAltShift}, // rxvt Alt-Up
    // Keypad in application mode.
    {"\x1bOM", kbEnter, 0},
    {"\x1bOk", keyCodeOfChar('+'), 0},
    {"\x1bOp", keyCodeOfChar('0'), 0},
    // Alt through the Esc prefix.
    {"\x1bx", kbAltX, kbAltShift},
    {"\x1bX", kbAltX, kbAltShift},
    {"\x1b"
     "f",
     kbAltF, kbAltShift},
    {"\x1b"
     "1",
     kbAlt1, kbAltShift},
    {"\x1b"
     "0",
     kbAlt0, kbAltShift},
    {"\x1b-", kbAltMinus, kbAltShift},
    {"\x1b\x7f", kbBack, kbAltShift},
};

TEST(InputParser, KeysDecodeWholeAndByteByByte) {
    for (const KeyCase& c : kKeyCases) {
        std::vector<std::string> want = {key(c.code, c.state)};
        // want holds a single event, so a case that produces an extra event also fails, not only
        // one that produces a wrong event.
        EXPECT_EQ(parse(c.bytes), want) << "bytes: " << testing::PrintToString(c.bytes);
        EXPECT_EQ(parseByteByByte(c.bytes), want)
            << "split bytes: " << testing::PrintToString(c.bytes);
    }
}

TEST(InputParser, KeysInARowKeepTheirOrder) {
    // Five sequences of different kinds back to back in one feed must come out in input order and
    // with no bytes lost between them.
    EXPECT_EQ(
        parse("a\x1bOP\x1b[1;5Db\r"),
        (std::vector<std::string>{key(keyCodeOfChar('a')), key(kbF1), key(kbCtrlLeft, kbCtrlShift),
                                  key(keyCodeOfChar('b')), key(kbEnter)}));
}

TEST(InputParser, LoneEscWaitsForTheTimeout) {
    TInputParser p;
    // A lone Esc may be the start of a sequence, so it is held: hasPending is true and drain
    // returns nothing until timeout is called.
    p.feed("\x1b");
    EXPECT_TRUE(p.hasPending());
    EXPECT_TRUE(drain(p).empty());
    p.timeout();
    EXPECT_FALSE(p.hasPending());
    EXPECT_EQ(drain(p), std::vector<std::string>{key(kbEsc)});

    // A key after the timeout is a key of its own, not Alt with it.
    p.feed("\x1b");
    // The timeout releases the Esc before x arrives, so the x cannot join it as an Alt key.
    p.timeout();
    p.feed("x");
    EXPECT_EQ(drain(p), (std::vector<std::string>{key(kbEsc), key(keyCodeOfChar('x'))}));

    // A key before the Esc comes out at once; the Esc still waits.
    p.feed("q\x1b");
    EXPECT_EQ(drain(p), std::vector<std::string>{key(keyCodeOfChar('q'))});
    EXPECT_TRUE(p.hasPending());
}

TEST(InputParser, ReadsOfTheirOwnAreKeysOfTheirOwn) {
    struct Case {
        const char* name;
        // The bool marks a write that arrived after a pause. The expectations show how writes
        // combine. A held Esc followed by a letter or a complete sequence in a later write stays a
        // plain Esc. A CSI split across writes still joins up. A partial sequence ended by a pause
        // is dropped.
        std::vector<std::pair<std::string, bool>> writes; // bytes, came after a pause
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"Esc, then a letter a moment later",
         {{"\x1b", false}, {"f", false}},
         {key(kbEsc), key(keyCodeOfChar('f'))}},
        {"Esc, then F3 a moment later",
         {{"\x1b", false}, {"\x1bOR", false}},
         {key(kbEsc), key(kbF3)}},
        {"Esc, then Enter", {{"\x1b", false}, {"\r", false}}, {key(kbEsc), key(kbEnter)}},
        {"Alt+F sent in one write",
         {{"\x1b"
           "f",
           false}},
         {key(kbAltF, kbAltShift)}},
        {"an arrow's sequence split by the way", {{"\x1b", false}, {"[A", false}}, {key(kbUp)}},
        {"a sequence left cut off by a pause is dropped, the next key kept",
         {{"\x1b[1;", false}, {"x", true}},
         {key(keyCodeOfChar('x'))}},
        {"Esc, then '[' after a pause",
         {{"\x1b", false}, {"[", true}},
         {key(kbEsc), key(keyCodeOfChar('['))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TInputParser p;
        for (const auto& [bytes, afterPause] : c.writes)
            p.feedWrite(bytes, afterPause);
        // Only when something is held is timeout called, so cases that end resolved are checked
        // without one.
        if (p.hasPending()) p.timeout();
        EXPECT_EQ(drain(p), c.want);
    }
}

// Each case must produce nothing before the timeout and leave nothing pending after it. For
// example, Esc Esc becomes two Esc keys, and Esc O becomes Alt-O. A cut-off CSI, an unfinished
// mouse report and a partial UTF-8 character all vanish.
TEST(InputParser, TimeoutResolvesWhatIsHeld) {
    struct Case {
        std::string bytes;
        std::vector<std::string> want;
    } cases[] = {
        {"\x1b\x1b", {key(kbEsc), key(kbEsc)}},
        {"\x1bO", {key(kbAltO, kbAltShift)}},             // Alt-O typed
        {"\x1b[", {key(keyCodeOfChar('['), kbAltShift)}}, // Alt-[ typed
        {"\x1b[1;5", {}},                                 // a cut-off sequence is dropped
        {"\x1b[M!", {}},
        {"\xE2\x82", {}},
    };
    for (const Case& c : cases) {
        TInputParser p;
        p.feed(c.bytes);
        EXPECT_TRUE(drain(p).empty()) << testing::PrintToString(c.bytes);
        p.timeout();
        EXPECT_EQ(drain(p), c.want) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(p.hasPending());
    }
}

TEST(InputParser, SequenceSplitAcrossFeeds) {
    TInputParser p;
    // The sequence is split at arbitrary points. Nothing may come out until the final D, and the z
    // fed in the same call follows at once.
    p.feed("\x1b[");
    p.feed("1;");
    EXPECT_TRUE(drain(p).empty());
    p.feed("5");
    p.feed("Dz");
    EXPECT_EQ(drain(p),
              (std::vector<std::string>{key(kbCtrlLeft, kbCtrlShift), key(keyCodeOfChar('z'))}));
}

// Each unknown or malformed sequence is consumed up to its last byte, so the trailing letter
// survives as the only event. When a control byte breaks into a sequence, the partial sequence is
// dropped and that byte is read as the start of new input.
TEST(InputParser, UnknownAndBrokenSequencesAreSwallowedWhole) {
    struct Case {
        std::string bytes;
        std::vector<std::string> want;
    } cases[] = {
        {"\x1b[99~a", {key(keyCodeOfChar('a'))}},
        {"\x1b[1;5Xa", {key(keyCodeOfChar('a'))}},
        {"\x1b[?1;2ca", {key(keyCodeOfChar('a'))}},   // a device attributes reply
        {"\x1b[27;5;9~a", {key(keyCodeOfChar('a'))}}, // modifyOtherKeys, not asked for
        {"\x1b[1;2;3;4;5;6;7;8;9;10~a", {key(keyCodeOfChar('a'))}},
        {"\x1b[<0;5Ma", {key(keyCodeOfChar('a'))}}, // SGR mouse short of a field
        {"\x1b[ q"
         "a",
         {key(keyCodeOfChar('a'))}},
        {"\x1bOza", {key(keyCodeOfChar('a'))}},
        {"\x1bO77;;;;;;;;;;;;;;;;;;;;;;mb", {key(keyCodeOfChar('b'))}}, // SS3 with 24 fields
        {"\x1b[[Za", {key(keyCodeOfChar('a'))}},
        // A sequence broken off by a control byte: the byte still counts.
        {"\x1b[1;\x1bOP", {key(kbF1)}},
        {"\x1b[1\x03", {key(kbCtrlC, kbCtrlShift)}},
        {"\x1bO\x1b[A", {key(kbAltO, kbAltShift), key(kbUp)}},
        // Bytes that are no key at all.
        {std::string("\0a", 2), {key(keyCodeOfChar('a'))}},
        {"\x1c", {key(0x1C, kbCtrlShift)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.bytes), c.want) << testing::PrintToString(c.bytes);
        EXPECT_EQ(parseByteByByte(c.bytes), c.want) << "split " << testing::PrintToString(c.bytes);
    }
}

TEST(InputParser, OverlongSequenceIsDroppedEvenAcrossFeeds) {
    // 300 digits put the sequence well past the parser's length limit, yet the whole of it up to ~
    // must still be swallowed.
    std::string longSeq = "\x1b[" + std::string(300, '1') + "~";
    EXPECT_EQ(parse(longSeq + "a"), std::vector<std::string>{key(keyCodeOfChar('a'))});
    TInputParser p;
    // Chunks of 50 bytes: the 303-byte sequence arrives in seven feeds. So the overlong state must
    // persist across feed calls rather than restart with each one.
    for (size_t i = 0; i < longSeq.size(); i += 50)
        p.feed(longSeq.substr(i, 50));
    p.feed("b");
    EXPECT_EQ(drain(p), std::vector<std::string>{key(keyCodeOfChar('b'))});
    // Nothing of the dropped sequence may remain held once b has come through.
    EXPECT_FALSE(p.hasPending());

    // Ended past the limit by a byte that would end a short one ('$' of rxvt, a non-digit after
    // SS3): dropped to the same byte whether it came in one read or byte by byte.
    const std::string overlong[] = {
        "\x1b[=#" + std::string(100, '8') + "$88#`b",
        "\x1bO" + std::string(100, '5') + ":`b",
    };
    // For these inputs the byte-by-byte result must equal the whole-read result, as well as the
    // single b.
    for (const std::string& bytes : overlong) {
        EXPECT_EQ(parse(bytes), std::vector<std::string>{key(keyCodeOfChar('b'))})
            << testing::PrintToString(bytes);
        EXPECT_EQ(parseByteByByte(bytes), parse(bytes)) << testing::PrintToString(bytes);
    }
}

TEST(InputParser, Utf8TextComesAsText) {
    // Builds the expected text event: key code 0 with the UTF-8 bytes copied into text and their
    // count in textLength.
    auto text = [](const std::string& s) {
        TEvent e = TEvent::key(0);
        for (size_t i = 0; i < s.size(); ++i)
            e.keyDown.text[i] = s[i];
        e.keyDown.textLength = static_cast<uint8_t>(s.size());
        return describe(e);
    };
    struct Case {
        std::string bytes;
        std::vector<std::string> want;
    } cases[] = {
        {"\xC3\xA9", {text("\xC3\xA9")}},                 // é
        {"\xE2\x82\xAC", {text("\xE2\x82\xAC")}},         // €
        {"\xF0\x9F\x98\x80", {text("\xF0\x9F\x98\x80")}}, // an emoji
        {"x\xC3\xA9y", {key(keyCodeOfChar('x')), text("\xC3\xA9"), key(keyCodeOfChar('y'))}},
        // Invalid UTF-8 yields nothing, and what follows is read normally.
        {"\xFF"
         "a",
         {key(keyCodeOfChar('a'))}},
        {"\xC3(", {key(keyCodeOfChar('('))}},
        {"\xC0\x80"
         "a",
         {key(keyCodeOfChar('a'))}}, // overlong NUL
        {"\xED\xA0\x80"
         "a",
         {key(keyCodeOfChar('a'))}}, // a surrogate
        {"\xC2\x85"
         "a",
         {key(keyCodeOfChar('a'))}}, // a C1 control
        {"\x1b\xC3\xA9"
         "a",
         {key(keyCodeOfChar('a'))}}, // Alt with é means nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.bytes), c.want) << testing::PrintToString(c.bytes);
        EXPECT_EQ(parseByteByByte(c.bytes), c.want) << "split " << testing::PrintToString(c.bytes);
    }
    // A text event carries its character only in text: charCode stays 0.
    TEvent e;
    TInputParser p;
    p.feed("\xC3\xA9");
    ASSERT_TRUE(p.take(e));
    EXPECT_EQ(e.keyDown.charScan.charCode, 0);
}

// Builds an old-style mouse report. The button code is offset by 32, and the 0-based coordinates
// by 33. For example, x10(0, 9, 4) yields the bytes 32, 42 and 37 after the prefix.
std::string x10(int code, int x, int y) {
    return std::string("\x1b[M") + static_cast<char>(code + 32) + static_cast<char>(x + 33) +
           static_cast<char>(y + 33);
}

// SGR coordinates are 1-based, so 10;5 becomes 9,4. Judging by the cases, codes 4, 8 and 16 add
// Shift, Alt and Ctrl to the state, 32 turns a report into a move, and 64/65 are wheel up and
// down. The last old-style case uses column byte 183 (150 + 33), beyond 7-bit ASCII.
TEST(InputParser, MouseReports) {
    struct Case {
        std::string bytes;
        std::vector<std::string> want;
    } cases[] = {
        // SGR: 1-based coordinates, 'M' press, 'm' release.
        {"\x1b[<0;10;5M\x1b[<0;10;5m",
         {mouse(evMouseDown, 9, 4, mbLeftButton), mouse(evMouseUp, 9, 4, 0)}},
        {"\x1b[<2;1;1M", {mouse(evMouseDown, 0, 0, mbRightButton)}},
        {"\x1b[<1;3;7M", {mouse(evMouseDown, 2, 6, mbMiddleButton)}},
        {"\x1b[<0;2;2M\x1b[<32;3;2M\x1b[<32;4;3M\x1b[<0;4;3m",
         {mouse(evMouseDown, 1, 1, mbLeftButton), mouse(evMouseMove, 2, 1, mbLeftButton),
          mouse(evMouseMove, 3, 2, mbLeftButton), mouse(evMouseUp, 3, 2, 0)}},
        {"\x1b[<64;5;6M", {mouse(evMouseWheel, 4, 5, 0, mwUp)}},
        {"\x1b[<65;5;6M", {mouse(evMouseWheel, 4, 5, 0, mwDown)}},
        {"\x1b[<16;2;2M", {mouse(evMouseDown, 1, 1, mbLeftButton, 0, kbCtrlShift)}},
        {"\x1b[<4;2;2M", {mouse(evMouseDown, 1, 1, mbLeftButton, 0, kbShift)}},
        {"\x1b[<8;2;2M", {mouse(evMouseDown, 1, 1, mbLeftButton, 0, kbAltShift)}},
        {"\x1b[<0;300;100M", {mouse(evMouseDown, 299, 99, mbLeftButton)}},
        // Ignored: motion without a button, sideways wheel, extra buttons.
        {"\x1b[<35;5;5M\x1b[<66;5;5M\x1b[<128;5;5M", {}},
        // The old form: coordinates and button as bytes plus 32, one release for all buttons.
        {x10(0, 9, 4) + x10(3, 9, 4),
         {mouse(evMouseDown, 9, 4, mbLeftButton), mouse(evMouseUp, 9, 4, 0)}},
        {x10(2, 0, 0), {mouse(evMouseDown, 0, 0, mbRightButton)}},
        {x10(0, 1, 1) + x10(32, 5, 1),
         {mouse(evMouseDown, 1, 1, mbLeftButton), mouse(evMouseMove, 5, 1, mbLeftButton)}},
        {x10(64, 3, 3) + x10(65, 3, 3),
         {mouse(evMouseWheel, 3, 3, 0, mwUp), mouse(evMouseWheel, 3, 3, 0, mwDown)}},
        {x10(0, 150, 2), {mouse(evMouseDown, 150, 2, mbLeftButton)}}, // column byte past 0x7F
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.bytes), c.want) << testing::PrintToString(c.bytes);
        EXPECT_EQ(parseByteByByte(c.bytes), c.want) << "split " << testing::PrintToString(c.bytes);
    }
}

TEST(InputParser, GarbageNeverYieldsBrokenEventsAndTheParserRecovers) {
    // A fixed seed makes every run feed the same byte stream, so a failure can be reproduced.
    std::mt19937 rng(12345);
    // Mostly bytes that start or continue sequences, to reach the odd states.
    static const char kAlphabet[] =
        "\x1b\x1b\x1b[[O<;;0123456789MmABPZ~^$\xC3\xE2\x82\xA9\xFF\x80\x07 a";
    // sizeof counts the terminating NUL, so one is subtracted. Esc appears three times to weight
    // it, since it opens most parser states.
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    for (int round = 0; round < 200; ++round) {
        TInputParser p;
        int length = static_cast<int>(rng() % 200);
        std::string chunk;
        for (int i = 0; i < length; ++i) {
            // About one byte in four is chosen from all 256 values, so arbitrary bytes mix with
            // the sequence-forming alphabet.
            chunk +=
                rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
            // Flushing at random (about one byte in seven) splits sequences at arbitrary points
            // across feed calls.
            if (rng() % 7 == 0) {
                p.feed(chunk);
                chunk.clear();
            }
            // A timeout now and then, at any point in the stream, reaches states a held Esc or
            // partial sequence can be in when time runs out.
            if (rng() % 31 == 0) p.timeout();
        }
        p.feed(chunk);
        p.timeout();
        TEvent e;
        while (p.take(e)) {
            if (e.what == evKeyDown) {
                // A key event must carry either a real key code or a complete 2-to-4-byte UTF-8
                // text, never an empty key.
                EXPECT_TRUE(e.keyDown.keyCode != kbNoKey ||
                            (e.keyDown.textLength >= 2 && e.keyDown.textLength <= 4));
            } else {
                // Anything other than a key must be a mouse event with a position that is not
                // negative. ASSERT stops the round, since describe is the only clue to what went
                // wrong.
                ASSERT_TRUE(e.what & evMouse) << describe(e);
                EXPECT_GE(e.mouse.where.x, 0);
                EXPECT_GE(e.mouse.where.y, 0);
            }
        }
        // Whatever state the garbage left, a real key still comes through.
        p.feed("\x1bOP");
        std::vector<std::string> after = drain(p);
        ASSERT_FALSE(after.empty());
        // Only the last event is checked, so leftovers from the garbage may come first, but the F1
        // must be decoded correctly.
        EXPECT_EQ(after.back(), key(kbF1));
    }
}
} // namespace
