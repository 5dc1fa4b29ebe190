#include "ui/platform/TerminalOutput.h"

#include <gtest/gtest.h>

#include <locale.h>

namespace {
// Widths as a UTF-8 terminal has them, fixed so that the tests do not depend on the locale.
int testWidth(char32_t ch) {
    if (ch == U'\u4E2D') return 2; // 中
    if (ch == U'\u0301') return 0; // combining acute accent
    if (ch < 0x20) return -1;
    return 1;
}

std::vector<TScreenCell> frame(const std::vector<std::u32string>& rows, uint8_t attr = 0x07) {
    std::vector<TScreenCell> cells;
    for (const auto& row : rows)
        for (char32_t ch : row)
            cells.push_back({ch, attr});
    return cells;
}

const std::string kClear = "\x1b[0m\x1b[H\x1b[2J";
const std::string kHide = "\x1b[?25l";
const std::string kShow = "\x1b[?25h";

TEST(TerminalOutput, AttributesMapToTerminalColours) {
    struct Case {
        uint8_t attr;
        const char* colors16;
        const char* colors8;
        const char* mono;
    } cases[] = {
        {0x07, "\x1b[0;37;40m", "\x1b[0;37;40m", "\x1b[0m"},
        {0x1F, "\x1b[0;97;44m", "\x1b[0;1;37;44m", "\x1b[0;1;7m"},
        {0x70, "\x1b[0;30;47m", "\x1b[0;30;47m", "\x1b[0;7m"},
        {0x4E, "\x1b[0;93;41m", "\x1b[0;1;33;41m", "\x1b[0;1;7m"},
        {0x3B, "\x1b[0;96;46m", "\x1b[0;1;36;46m", "\x1b[0;1;7m"},
        {0x26, "\x1b[0;33;42m", "\x1b[0;33;42m", "\x1b[0;7m"},
        {0x5C, "\x1b[0;91;45m", "\x1b[0;1;31;45m", "\x1b[0;1;7m"},
        {0x02, "\x1b[0;32;40m", "\x1b[0;32;40m", "\x1b[0m"},
        {0x0D, "\x1b[0;95;40m", "\x1b[0;1;35;40m", "\x1b[0;1m"},
        {0x08, "\x1b[0;90;40m", "\x1b[0;1;30;40m", "\x1b[0;1m"},
        {0xF0, "\x1b[0;30;107m", "\x1b[0;30;47m", "\x1b[0;7m"}, // blink bit: bright background
        {0x01, "\x1b[0;34;40m", "\x1b[0;34;40m", "\x1b[0;4m"},  // MDA underline
        {0x09, "\x1b[0;94;40m", "\x1b[0;1;34;40m", "\x1b[0;1;4m"},
        {0x0F, "\x1b[0;97;40m", "\x1b[0;1;37;40m", "\x1b[0;1m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr));
        EXPECT_EQ(TTerminalOutput::attrSequence(c.attr, TerminalColors::colors16), c.colors16);
        EXPECT_EQ(TTerminalOutput::attrSequence(c.attr, TerminalColors::colors8), c.colors8);
        EXPECT_EQ(TTerminalOutput::attrSequence(c.attr, TerminalColors::mono), c.mono);
    }
}

TEST(TerminalOutput, DrawsWholeFrameFirstThenOnlyChangedCells) {
    TTerminalOutput o(TerminalColors::colors16, testWidth);
    std::vector<TScreenCell> cells = frame({U"Hello!", U"World."});
    std::string out;
    o.drawFrame(cells, 6, 2, out);
    EXPECT_EQ(out, kClear + kHide + "\x1b[0;37;40mHello!\x1b[2;1HWorld.");

    out.clear();
    o.drawFrame(cells, 6, 2, out);
    EXPECT_EQ(out, "");

    cells[6 + 3] = {U'X', 0x1F};
    cells[4] = {U'\u00E9', 0x07}; // é
    out.clear();
    o.drawFrame(cells, 6, 2, out);
    EXPECT_EQ(out, "\x1b[1;5H\xC3\xA9\x1b[2;4H\x1b[0;97;44mX");

    // Two changes close together on a row: the cell between is written again, not jumped.
    cells[0] = {U'J', 0x07};
    cells[2] = {U'L', 0x07};
    out.clear();
    o.drawFrame(cells, 6, 2, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[0;37;40mJeL");
}

TEST(TerminalOutput, RepaintsWholeAfterInvalidateOrNewSize) {
    TTerminalOutput o(TerminalColors::colors8, testWidth);
    std::vector<TScreenCell> cells = frame({U"ab", U"cd"});
    std::string out;
    o.drawFrame(cells, 2, 2, out);
    o.invalidate();
    out.clear();
    o.drawFrame(cells, 2, 2, out);
    EXPECT_EQ(out, kClear + kHide + "\x1b[0;37;40mab\x1b[2;1Hcd");

    // The same cells seen as one row of four: a new size, drawn whole.
    out.clear();
    o.drawFrame(cells, 4, 1, out);
    EXPECT_EQ(out, kClear + "\x1b[0;37;40mabcd");
}

TEST(TerminalOutput, CharactersNotOneColumnWideAreReplaced) {
    TTerminalOutput o(TerminalColors::colors16, testWidth);
    std::string out;
    o.drawFrame(frame({U"a\u4E2Db\u0301c"}), 5, 1, out);
    // Every cell keeps its column: U+FFFD stands in for the wide and the combining one.
    EXPECT_EQ(out, kClear + kHide +
                       "\x1b[0;37;40ma\xEF\xBF\xBD"
                       "b\xEF\xBF\xBD"
                       "c");
    EXPECT_EQ(o.shownChar(U'\u2500'), U'\u2500'); // box drawing is shown as it is
    EXPECT_EQ(o.shownChar(U'\x01'), U'\uFFFD');
}

TEST(TerminalOutput, CursorIsPlacedShownAndHidden) {
    TTerminalOutput o(TerminalColors::colors16, testWidth);
    std::vector<TScreenCell> cells = frame({U"abcd", U"efgh"});
    std::string out;
    o.drawFrame(cells, 4, 2, out);
    out.clear();
    o.placeCursor({2, 1}, true, false, out);
    EXPECT_EQ(out, "\x1b[2;3H" + kShow);
    out.clear();
    o.placeCursor({2, 1}, true, false, out);
    EXPECT_EQ(out, "");

    // Drawing hides the cursor, so it does not wander over the screen; placing puts it back.
    cells[0].ch = U'Z';
    out.clear();
    o.drawFrame(cells, 4, 2, out);
    o.placeCursor({2, 1}, true, false, out);
    EXPECT_EQ(out, kHide + "\x1b[1;1HZ\x1b[2;3H" + kShow);

    out.clear();
    o.placeCursor({2, 1}, false, false, out);
    EXPECT_EQ(out, kHide);

    // With shapes: a block in insert mode, an underline otherwise.
    o.shapes = true;
    out.clear();
    o.placeCursor({0, 0}, true, true, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[2 q" + kShow);
    out.clear();
    o.placeCursor({0, 0}, true, false, out);
    EXPECT_EQ(out, "\x1b[4 q");
}

TEST(TerminalOutput, WidthsComeFromAUtf8LocaleWhateverTheProgramsLocale) {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale here";
    freelocale(utf8);
    EXPECT_EQ(TTerminalOutput::terminalWidth(U'A'), 1);
    EXPECT_EQ(TTerminalOutput::terminalWidth(U'\u00E9'), 1);
    EXPECT_EQ(TTerminalOutput::terminalWidth(U'\u2592'), 1);
    EXPECT_EQ(TTerminalOutput::terminalWidth(U'\u4E2D'), 2);
    EXPECT_EQ(TTerminalOutput::terminalWidth(U'\u0301'), 0);
    EXPECT_EQ(TTerminalOutput::terminalWidth(U'\x1b'), -1);
}
} // namespace
