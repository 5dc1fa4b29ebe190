/*
 * Tests the help compiler and the help file reader together. Source text compiled by compileHelp
 * is loaded by THelpFile, either from a written file or straight from bytes. Topics from getTopic
 * are wrapped with setWidth and compared line by line, together with their cross-reference
 * positions. Bad sources must yield one error each, naming its line, and damaged bytes must be
 * refused or still give topics that lay out soundly. Unknown contexts get a fallback topic rather
 * than nothing.
 */
#include "ui/HelpFile.h"
#include "ui/HelpCompiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string compileSample() {
    // UI_FIXTURES is supplied by the build; the name given to compileHelp prefixes any error
    // messages.
    fs::path source = fs::path(UI_FIXTURES) / "sample-help.txt";
    std::vector<std::string> errors;
    std::string bytes = compileHelp(readFile(source), errors, "sample-help.txt");
    // The ternary avoids calling front() on an empty vector when the message is built.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    return bytes;
}

std::vector<std::string> lines(const THelpTopic& topic) {
    std::vector<std::string> out;
    for (int i = 0; i < topic.numLines(); ++i)
        out.push_back(topic.getLine(i));
    return out;
}

// One reference as getCrossRef reports it: column and line in the wrapped topic, length in
// characters, and target context; the defaulted == lets whole vectors be compared.
struct RefPlace {
    int x, y, length;
    uint16_t ref;
    friend bool operator==(const RefPlace&, const RefPlace&) = default;
};

std::vector<RefPlace> refs(const THelpTopic& topic) {
    std::vector<RefPlace> out;
    for (int i = 0; i < topic.getNumCrossRefs(); ++i) {
        TPoint loc{};
        RefPlace p{};
        EXPECT_TRUE(topic.getCrossRef(i, loc, p.length, p.ref));
        p.x = loc.x;
        p.y = loc.y;
        out.push_back(p);
    }
    return out;
}

TEST(HelpFile, CompiledTopicsReadBack) {
    char tmpl[] = "/tmp/helptestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path file = fs::path(tmpl) / "sample.hlp";
    // The temporary stream closes before THelpFile opens the file, so all bytes are on disk.
    std::ofstream(file, std::ios::binary) << compileSample();

    THelpFile help(file.string());
    fs::remove_all(tmpl);
    ASSERT_TRUE(help.isValid()) << help.errorText();

    // Two contexts share the first topic.
    std::unique_ptr<THelpTopic> intro(help.getTopic(1));
    std::unique_ptr<THelpTopic> welcome(help.getTopic(7));
    EXPECT_EQ(intro->text(), welcome->text());
    // A line starting with a space keeps its spacing, and as the wrapped lines show, it is not
    // wrapped either: at 23 characters it stays whole at width 20.
    EXPECT_EQ(intro->text(), "The quick brown fox jumps over the lazy dog while the cat watches.\n"
                             "\n"
                             " Keep  this line  as is\n"
                             "Read about Dogs next.\n");

    intro->setWidth(20);
    // Words are packed up to 20 columns: "The quick brown fox" is 19 characters, and adding "
    // jumps" would exceed the width.
    EXPECT_EQ(lines(*intro),
              (std::vector<std::string>{"The quick brown fox", "jumps over the lazy",
                                        "dog while the cat", "watches.", "",
                                        " Keep  this line  as is", "Read about Dogs", "next."}));
    EXPECT_EQ(refs(*intro), (std::vector<RefPlace>{{14, 2, 3, 20}, {11, 6, 4, 30}}));

    // Unwrapped, each paragraph is one line.
    intro->setWidth(0);
    EXPECT_EQ(intro->numLines(), 4);
    EXPECT_EQ(refs(*intro), (std::vector<RefPlace>{{54, 0, 3, 20}, {11, 3, 4, 30}}));

    // A reference is not broken while the line can break before it; one wider than the line
    // breaks at its own spaces.
    std::unique_ptr<THelpTopic> dogs(help.getTopic(30));
    dogs->setWidth(20);
    // The 19-character reference "the fox and the cat" fits a 20-column line, so the break comes
    // before it rather than inside it.
    EXPECT_EQ(lines(*dogs),
              (std::vector<std::string>{"Dogs bark at", "the fox and the cat", "together."}));
    EXPECT_EQ(refs(*dogs), (std::vector<RefPlace>{{0, 1, 19, 1}}));
    dogs->setWidth(40);
    // At 40 columns the whole sentence (42 characters) still does not fit, so the break again
    // comes before the reference and "together." joins its line.
    EXPECT_EQ(lines(*dogs),
              (std::vector<std::string>{"Dogs bark at", "the fox and the cat together."}));

    // None of these contexts is defined in the sample; each still yields a topic, so the caller
    // never gets null.
    for (uint16_t none : {0, 2, 21, 65535}) {
        EXPECT_FALSE(help.hasTopic(none));
        std::unique_ptr<THelpTopic> fallback(help.getTopic(none));
        EXPECT_EQ(fallback->text(), "No help available in this context.\n");
        EXPECT_EQ(fallback->getNumCrossRefs(), 0);
    }
}

TEST(HelpFile, SourceErrorsNameTheLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {".topic A=1\nSee {B}.\n", "src:2: unknown cross-reference target 'B'"},
        {".topic A=1\n.topic B=1\n", "src:2: help context 1 already used on line 1"},
        {".topic A=1\n.topic A=2\n", "src:2: topic name 'A' already used on line 1"},
        {".topic A=70000\n", "src:1: expected NAME=NUMBER (0 to 65535) in .topic, found 'A=70000'"},
        {".topic A\n", "src:1: expected NAME=NUMBER (0 to 65535) in .topic, found 'A'"},
        {"stray\n.topic A=1\n", "src:1: text before the first .topic"},
        {".topic A=1\n\nsee {text:A\n", "src:3: unterminated cross-reference"},
        {".topic A=1\n{text:1x}\n", "src:2: bad cross-reference target '1x'"},
        {"; nothing\n", "src:1: no topics"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // A failed compile returns an empty string, and each bad source must report exactly one
        // error.
        EXPECT_EQ(compileHelp(c.source, errors, "src"), "") << c.source;
        ASSERT_EQ(errors.size(), 1u) << c.source;
        EXPECT_EQ(errors[0], c.error);
    }

    // All errors are reported, in source order.
    std::vector<std::string> errors;
    // Compiling goes on after the first error, so both are reported.
    compileHelp(".topic A=1\nsee {B}\n.topic C=1\n", errors, "src");
    EXPECT_EQ(errors, (std::vector<std::string>{"src:2: unknown cross-reference target 'B'",
                                                "src:3: help context 1 already used on line 1"}));
}

TEST(HelpFile, SourceDetails) {
    // Forward references, comments, CR LF, tabs, "{{", and trimmed blank lines.
    std::vector<std::string> errors;
    // In the first topic, CR LF endings, the leading blank line and the trailing spaces vanish,
    // the ';' line is dropped, the tab expands to eight spaces, "{{" gives a literal "{", the
    // trailing blank lines are trimmed, and the reference to Second resolves even though that
    // topic is defined later.
    std::string bytes =
        compileHelp(".topic First=5\r\n\r\nGo {on:Second}.  \r\n; hidden\r\n\tx{{y}\r\n\r\n\r\n"
                    ".topic Second=6,Third=9\n",
                    errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    THelpFile help;
    ASSERT_TRUE(help.loadBytes(bytes)) << help.errorText();
    std::unique_ptr<THelpTopic> first(help.getTopic(5));
    EXPECT_EQ(first->text(), "Go on.\n        x{y}\n");
    ASSERT_EQ(first->getNumCrossRefs(), 1);
    EXPECT_EQ(first->getCrossRefs()[0].ref, 6);
    // The offset is counted in characters of the topic text: "on" starts at index 3 of "Go on.".
    EXPECT_EQ(first->getCrossRefs()[0].offset, 3);
    std::unique_ptr<THelpTopic> third(help.getTopic(9));
    // Second and Third share one topic with no body, so its text is empty.
    EXPECT_EQ(third->text(), "");
}

TEST(HelpFile, DamagedFilesAreRefused) {
    const std::string good = compileSample();
    THelpFile help;
    ASSERT_TRUE(help.loadBytes(good));

    // Writes the length little-endian into bytes 8 to 11: a length of 0x1234 becomes 0x34, 0x12,
    // 0, 0. A cut copy then passes that check, so the later checks are reached.
    auto withSize = [](std::string bytes) { // header size field made to agree
        uint32_t n = static_cast<uint32_t>(bytes.size());
        for (int i = 0; i < 4; ++i)
            bytes[8 + i] = static_cast<char>(n >> (8 * i));
        return bytes;
    };
    // Every proper prefix must be refused, both as cut and with its size field made to agree, the
    // latter only once the prefix is a whole header long.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(help.loadBytes(good.substr(0, n))) << n;
        if (n >= helpHeaderSize) {
            EXPECT_FALSE(help.loadBytes(withSize(good.substr(0, n)))) << n;
        }
    }
    // A failed load leaves the file invalid even though an earlier load succeeded, and the
    // fallback topic is still served.
    EXPECT_FALSE(help.isValid());
    EXPECT_EQ(std::unique_ptr<THelpTopic>(help.getTopic(1))->text(),
              "No help available in this context.\n");

    // Any single byte changed: refused, or still a sound file whose topics can be laid out.
    for (size_t i = 0; i < good.size(); ++i) {
        for (char v : {'\x00', '\x7f', '\xff'}) {
            std::string bad = good;
            bad[i] = v;
            if (!help.loadBytes(bad)) continue;
            for (uint16_t context : {1, 7, 20, 30}) {
                std::unique_ptr<THelpTopic> t(help.getTopic(context));
                t->setWidth(10);
                for (int k = 0; k < t->getNumCrossRefs(); ++k) {
                    TPoint loc{};
                    int length = 0;
                    uint16_t ref = 0;
                    EXPECT_TRUE(t->getCrossRef(k, loc, length, ref));
                    EXPECT_LT(loc.y, t->numLines());
                }
            }
        }
    }

    EXPECT_FALSE(help.loadBytes(std::string(100, '\xff')));
    EXPECT_NE(help.errorText().find("not a help file"), std::string::npos);
    EXPECT_FALSE(help.open("/nonexistent/help.hlp"));
    // The open error joins the path and the system's error text.
    EXPECT_EQ(help.errorText(), "/nonexistent/help.hlp: No such file or directory");
}

} // namespace
