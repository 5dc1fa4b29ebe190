#include "ui/platform/TerminalOutput.h"

#include <gtest/gtest.h>

namespace {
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
    TTerminalOutput o(TerminalColors::colors16);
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
    TTerminalOutput o(TerminalColors::colors8);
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

TEST(TerminalOutput, WideCharactersAndMarksKeepTheRowInPlace) {
    TTerminalOutput o(TerminalColors::colors16);
    std::vector<TScreenCell> cells = frame({U"a\u4E2D\u4E2Dbc"});
    cells[1].half = TScreenCell::leftHalf;
    cells[2].half = TScreenCell::rightHalf;
    cells[3].marks[0] = U'\u0301';
    std::string out;
    o.drawFrame(cells, 5, 1, out);
    // The wide character once, over both its cells; every cell after a wide character or marks
    // placed by an absolute move, whatever width the terminal gave them.
    EXPECT_EQ(out, kClear + kHide + "\x1b[0;37;40ma\xE4\xB8\xAD\x1b[1;4Hb\xCC\x81\x1b[1;5Hc");

    // A change in such a row writes the row whole, so nothing a terminal measured otherwise stays.
    cells[4].ch = U'd';
    out.clear();
    o.drawFrame(cells, 5, 1, out);
    EXPECT_EQ(out, "\x1b[1;1Ha\xE4\xB8\xAD\x1b[1;4Hb\xCC\x81\x1b[1;5Hd");

    // Once the row is plain again, it is written whole one last time.
    cells = frame({U"vwxyz"});
    out.clear();
    o.drawFrame(cells, 5, 1, out);
    EXPECT_EQ(out, "\x1b[1;1Hvwxyz");
}

TEST(TerminalOutput, CellsThatCannotShowAsTheyStandAreReplaced) {
    struct Case {
        const char* what;
        TScreenCell cells[2];
        const char* shown;
    } cases[] = {
        {"control", {{U'\x01'}, {U'x'}}, "\xEF\xBF\xBD"},
        {"wide in one cell", {{U'\u4E2D'}, {U'x'}}, "\xEF\xBF\xBD"},
        {"lone mark", {{U'\u0301'}, {U'x'}}, "\xEF\xBF\xBD"},
        {"left half alone", {{U'\u4E2D', 7, TScreenCell::leftHalf}, {U'x'}}, " "},
        {"right half alone", {{U'\u4E2D', 7, TScreenCell::rightHalf}, {U'x'}}, " "},
        {"box drawing", {{U'\u2500'}, {U'x'}}, "\xE2\x94\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TTerminalOutput::cellText(c.cells, 0, 2), c.shown);
    }
}

TEST(TerminalOutput, CursorIsPlacedShownAndHidden) {
    TTerminalOutput o(TerminalColors::colors16);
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

} // namespace
