#include "sys/NoCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What findNoCase answers for the text from 'from' on, as a position in the whole text.
size_t expected(const std::string& text, const std::string& key, size_t from) {
    size_t p = findNoCase(std::string_view(text).substr(from), key);
    return p == std::string_view::npos ? p : p + from;
}

void expectSameAsFindNoCase(const std::string& text, const std::string& key) {
    NoCaseFinder finder(key);
    for (size_t from = 0; from <= text.size(); ++from)
        ASSERT_EQ(finder.find(text, from), expected(text, key, from))
            << "key \"" << key << "\" from " << from << " in \"" << text << "\"";
}

TEST(NoCaseFinderTest, AnswersAsFindNoCase) {
    const std::string filler = "the quick brown fox jumps over the lazy dog; 0123456789 ";
    struct Case {
        const char* name;
        std::string text;
        std::string key;
    } cases[] = {
        {"capitals against small letters", filler + "KERNEL panic" + filler, "kernel"},
        {"mixed case both sides", filler + "KeRnEl" + filler + "kernel", "kERNEL"},
        {"no occurrence", filler + filler, "zebra"},
        {"one-byte key", filler + "Q", "q"},
        {"key at the very end", filler + filler + "END", "end"},
        {"key longer than the text", "abc", "abcd"},
        // Bit 0x20 maps '@' to '`' and '[' to '{': they must not pass as the same letter.
        {"no folding of other characters", filler + "`x{" + filler, "@X["},
        {"bytes above 0x7F keep their case", filler + "\xE9t\xE9" + filler, "\xC9T\xC9"},
        {"overlapping candidates", std::string(40, 'a') + "ab" + std::string(40, 'a'), "AAB"},
        {"empty key", filler, ""},
        // The scan looks for the key's two rarest bytes, wherever they stand in it.
        {"rare bytes inside the key", filler + "the QUIZ of jazz" + filler, "quiz"},
        {"rare bytes agree, the rest does not", filler + "qxiz qUIz" + filler, "QUIZ"},
        {"one byte value throughout", filler + "zz zZzZ zzz" + filler, "zzz"},
        {"digits and signs", filler + "v1.2-rc3 V1.2-RC4" + filler, "v1.2-rc4"},
        {"UTF-8 key", filler + "CAF\xC3\xA9 caf\xC3\xA9" + filler, "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAsFindNoCase(c.text, c.key);
    }
}

TEST(NoCaseFinderTest, FindsTheKeyAtEveryPlace) {
    // Every alignment against the sixteen-byte steps, and every end of text.
    const std::string key = "Linux Kernel";
    for (size_t at = 0; at < 40; ++at)
        for (size_t tail : {0u, 1u, 15u, 17u}) {
            std::string text = std::string(at, '.') + "lINUX kERNEL" + std::string(tail, '.');
            NoCaseFinder finder(key);
            EXPECT_EQ(finder.find(text), at) << at << " " << tail;
            EXPECT_EQ(finder.find(text, at + 1), std::string_view::npos) << at << " " << tail;
        }
}

} // namespace
