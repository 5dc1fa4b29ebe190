// Folding for searches: the quick ways for ASCII and for the first 256 characters give what
// Unicode's composition and case folding give.
#include "sys/TextFold.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utf8proc.h>

namespace {

std::string utf8procFolded(const std::string& text) {
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
        static_cast<utf8proc_ssize_t>(text.size()), &folded,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    EXPECT_GE(n, 0);
    std::string out(reinterpret_cast<const char*>(folded), static_cast<size_t>(n));
    std::free(folded);
    return out;
}

TEST(TextFoldTest, EveryCharacterUpToU00FFFoldsAsUnicodeSays) {
    for (unsigned cp = 0x80; cp <= 0xFF; ++cp) {
        const std::string ch = {static_cast<char>(0xC0 | cp >> 6),
                                static_cast<char>(0x80 | (cp & 0x3F))};
        for (const std::string& text :
             {ch, "A" + ch, "e" + ch + "Z", ch + ch, "x " + ch + "\xCC\x81", "\xC3\x89" + ch,
              ch + "\xE2\x84\xAA"}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(foldText(text), utf8procFolded(text));
            std::string appended = "kept ";
            appendFolded(appended, text);
            EXPECT_EQ(appended, "kept " + utf8procFolded(text));
        }
    }
    // Beyond: an accent typed apart, Cyrillic, the Kelvin sign; bytes that are not UTF-8 are
    // read as ISO-8859-1.
    EXPECT_EQ(foldText("Cafe\xCC\x81 \xD0\x9B\xE2\x84\xAA"), "caf\xC3\xA9 \xD0\xBBk");
    EXPECT_EQ(foldText("Fran\xC7"
                       "AIS"),
              "fran\xC3\xA7"
              "ais");
    EXPECT_EQ(foldText("STRA\xC3\x9F"
                       "E \xC2\xB5"),
              "strasse \xCE\xBC");
}

TEST(TextFoldTest, LinesFoldAsOneText) {
    // Nothing composes or folds across a line end, so a body's lines may be folded together.
    const std::string lines[] = {"Cafe",
                                 "\xCC\x81tude",
                                 "\xE1\x84\x80",
                                 "\xE1\x85\xA1x",
                                 "\xCE\xA3\xCE\xA3",
                                 "\xC3\x9F\xC5\xBF",
                                 "\xE9t\xE9",
                                 "A\r"};
    for (const std::string& a : lines)
        for (const std::string& b : lines)
            EXPECT_EQ(foldText(a + "\n" + b), foldText(a) + "\n" + foldText(b)) << a << " / " << b;
}

} // namespace
