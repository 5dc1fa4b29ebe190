/*
 * Checks how TMsgLines turns one message of an rnews batch file into lines: long lines become
 * 255-byte pieces, reading stops at the message's end, and an unfinished last line is left out. It
 * also checks the values taken from the header (the last From value, References, where the body
 * starts), the line holding a search hit, and the optional decoding of MIME bodies and encoded
 * header words. Each test writes a batch with the fixture's batch helper and builds a TMsgLines on
 * the returned entry. It sets decode when needed before calling load, then reads the lines and
 * fields. load answers the length of the longest line, or 0 when nothing is shown.
 */
#include "store/MsgLines.h"

#include "tests/reading/ReadingFixture.h"

#include "ui/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace readingtest;

namespace {

struct MsgLinesTest : ::testing::Test {
    // Each test gets its own scratch directory, so batch files of different tests never meet; the
    // destructor removes it with everything written there.
    std::string dir = makeScratchDir();
    std::string path = dir + "/0000001.MSG";
    ~MsgLinesTest() override { std::filesystem::remove_all(dir); }

    // Writes the messages as an rnews batch; returns the entry of message 'which'.
    TIndexEntry batch(const std::vector<std::string>& messages, size_t which) {
        // Each message is preceded by a "#! rnews <size>" line, and the entry gets the byte
        // position just after that line plus the message's length. For a first message of 19
        // bytes, the header line "#! rnews 19\n" is 12 bytes, so that message's offset is 12.
        std::string file;
        TIndexEntry entry;
        for (size_t i = 0; i < messages.size(); ++i) {
            file += "#! rnews " + std::to_string(messages[i].size()) + "\n";
            if (i == which)
                entry = makeEntry(static_cast<int64_t>(file.size()), messages[i].size());
            file += messages[i];
        }
        writeFile(path, file);
        return entry;
    }

    // Copies every line through line(i), so a whole result can be compared with one vector.
    static std::vector<std::string> all(const TMsgLines& lines) {
        std::vector<std::string> out;
        for (ccIndex i = 0; i < lines.getCount(); ++i)
            out.push_back(lines.line(i));
        return out;
    }
};

TEST_F(MsgLinesTest, LinesArePiecesOf255AndStopAtTheMessageEnd) {
    // The 600-byte body line becomes pieces of 255, 255 and 90 bytes, each a line of its own. The
    // third message's lines never appear, and load reports 255 as the longest.
    const std::string longLine(600, 'x');
    TIndexEntry entry =
        batch({"Other: a\n\nnot this\n",
               "From: Ann <ann@example.com>\nSubject: s\n\n" + longLine + "\nshort\n",
               "Subject: next\n\nnext body\n"},
              1);
    // A message precedes this one in the file, so reading must start at the entry's offset rather
    // than at byte 0.
    TMsgLines lines(path, 50, 100, &entry, "Newsgroup: test");
    EXPECT_EQ(lines.load(), 255);
    EXPECT_EQ(all(lines), (std::vector<std::string>{"From: Ann <ann@example.com>", "Subject: s", "",
                                                    std::string(255, 'x'), std::string(255, 'x'),
                                                    std::string(90, 'x'), "short"}));
    EXPECT_EQ(lines.bodyStart, 3);
    EXPECT_EQ(lines.fromText, "Ann <ann@example.com>");
    EXPECT_EQ(lines.title, "Newsgroup: test");
}

TEST_F(MsgLinesTest, AnUnfinishedLastLineIsNotShown) {
    // At the end of the file, and when the next message follows at once.
    for (size_t which : {0u, 1u}) {
        SCOPED_TRACE(which);
        TIndexEntry entry = batch({"Subject: a\n\nbody\ntail", "Subject: b\n\nbody\ntail"}, which);
        TMsgLines lines(path, 50, 100, &entry, "");
        EXPECT_EQ(lines.load(), 10);
        EXPECT_EQ(all(lines), (std::vector<std::string>{"Subject: " + std::string(1, 'a' + which),
                                                        "", "body"}));
    }
}

TEST_F(MsgLinesTest, HeaderValuesAreTakenUntilTheFirstEmptyLine) {
    // "References: " is 12 bytes, so 588 more make a 600-byte line. The first 255-byte piece holds
    // 243 bytes of value and the next pieces add 255 and 90. That gives a 588-byte value but just
    // one line.
    const std::string refs600 = "References: " + std::string(588, 'r');
    const std::string refs1500 = "References: " + std::string(1488, 'q');
    struct Case {
        const char* name;
        std::string message;
        int bodyStart;
        std::string from;
        std::string references;
        int lineCount;
    };
    // From values are cut to 58 bytes. 57 'f' plus the two-byte é make 59, and cutting at 58 would
    // split é, so only the 57 'f' remain. Without any empty line every line is header and
    // bodyStart stays 0.
    const Case cases[] = {
        {"the last From wins, a body From is text",
         "From: first\nfrom: lower case\nFrom: second\n\nFrom: body\n", 4, "second", "", 5},
        {"From is cut to 58 bytes", "From: " + std::string(70, 'f') + "\n\nb\n", 2,
         std::string(58, 'f'), "", 3},
        {"a UTF-8 character is not split", "From: " + std::string(57, 'f') + "\xC3\xA9\n\nb\n", 2,
         std::string(57, 'f'), "", 3},
        {"a From line without a value", "From:\n\nb\n", 2, "", "", 3},
        // The pieces after the first go to the value, not to the lines.
        {"a long References line is followed to its end", refs600 + "\n\nb\n", 2, "",
         std::string(588, 'r'), 3},
        // 243 + 255 + 255 + 255 bytes: it stops once past 768; the rest are lines.
        {"a very long References line stops past 768", refs1500 + "\n\nb\n", 4, "",
         std::string(1008, 'q'), 5},
        {"no empty line: everything is header", "From: a\nReferences: <x>\nFrom: b\nbody\n", 0, "b",
         "<x>", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIndexEntry entry = batch({c.message}, 0);
        TMsgLines lines(path, 50, 100, &entry, "");
        // Only a positive result is required; the header fields are what each case checks.
        EXPECT_GT(lines.load(), 0);
        EXPECT_EQ(lines.bodyStart, c.bodyStart);
        EXPECT_EQ(lines.fromText, c.from);
        EXPECT_EQ(lines.references, c.references);
        EXPECT_EQ(lines.getCount(), c.lineCount);
    }
}

TEST_F(MsgLinesTest, TheSearchHitNamesItsLine) {
    const std::string message = "Subject: s\n\none\ntwo HIT\nthree HIT\n";
    TIndexEntry entry = batch({message}, 0);
    entry.matchPos = entry.offset + static_cast<int64_t>(message.find("HIT"));
    TMsgLines lines(path, 50, 100, &entry, "");
    lines.load();
    EXPECT_EQ(lines.hitLine, 3);
}

// A quoted-printable ISO-8859-1 body is decoded only with decode set. =E9 becomes the UTF-8 é, =20
// a trailing blank, and "soft=" joins the next line into "softbreak". A message without these MIME
// header lines stays as stored, with mime false.
TEST_F(MsgLinesTest, AMimeBodyIsDecodedOnlyWhenAskedAndOnlyForMime) {
    const std::string header = "From: Ann <ann@example.com>\nSubject: s\n"
                               "Content-Type: text/plain; charset=iso-8859-1\n"
                               "Content-Transfer-Encoding: quoted-printable\n\n";
    const std::string mime = header + "caf=E9=20\nthe HIT line\nsoft=\nbreak\n";
    const std::string plain = "From: Ann <ann@example.com>\nSubject: s\n\ncaf=E9\nthe HIT line\n";
    const std::vector<std::string> headerLines = {
        "From: Ann <ann@example.com>", "Subject: s", "Content-Type: text/plain; charset=iso-8859-1",
        "Content-Transfer-Encoding: quoted-printable", ""};
    // Prepends the five header lines, which read the same whether the body is decoded or not.
    auto with = [&](std::vector<std::string> body) {
        std::vector<std::string> all = headerLines;
        all.insert(all.end(), body.begin(), body.end());
        return all;
    };
    const struct {
        const char* name;
        std::string message;
        bool decode, mime, decoded;
        std::vector<std::string> lines;
        int hitLine;
    } cases[] = {
        {"MIME, decoded", mime, true, true, true,
         with({"caf\xC3\xA9 ", "the HIT line", "softbreak"}), 6},
        {"MIME, as stored", mime, false, true, false,
         with({"caf=E9=20", "the HIT line", "soft=", "break"}), 6},
        {"not MIME: always as stored",
         plain,
         true,
         false,
         false,
         {"From: Ann <ann@example.com>", "Subject: s", "", "caf=E9", "the HIT line"},
         4},
    };
    for (const auto& c : cases) {
        // The tested message sits between two others, so its lines and its hit must come from its
        // own span only.
        TIndexEntry entry = batch({"Other: a\n\nnot this\n", c.message, "Subject: n\n\nnext\n"}, 1);
        entry.matchPos = entry.offset + static_cast<int64_t>(c.message.find("HIT"));
        TMsgLines lines(path, 50, 100, &entry, "Newsgroup: test");
        // decode is set before load, because load is what builds the lines.
        lines.decode = c.decode;
        EXPECT_GT(lines.load(), 0) << c.name;
        EXPECT_EQ(all(lines), c.lines) << c.name;
        EXPECT_EQ(lines.mime, c.mime) << c.name;
        EXPECT_EQ(lines.decoded, c.decoded) << c.name;
        EXPECT_EQ(lines.fromText, "Ann <ann@example.com>") << c.name;
        // In a decoded body the hit is on the line that still holds the stored line's text.
        EXPECT_EQ(lines.hitLine, c.hitLine) << c.name;
    }
}

// With decode set, Q and B encoded words in header lines are shown as UTF-8. An encoded word with
// an unknown charset is kept as written, and the body's encoded word is never touched.
TEST_F(MsgLinesTest, TheDecodedViewShowsHeaderLinesDecoded) {
    const std::string mimeHeader = "Content-Type: text/plain; charset=utf-8\n";
    const struct {
        const char* name;
        std::string header; // before the MIME header line
        bool decode;
        std::vector<std::string> shown; // the header lines before the MIME one
    } cases[] = {
        {"subject and from, decoded",
         "Subject: Re: =?ISO-8859-1?Q?Herv=E9?=\nFrom: =?UTF-8?B?Q2Fmw6k=?= <c@x>\n",
         true,
         {"Subject: Re: Herv\xC3\xA9", "From: Caf\xC3\xA9 <c@x>"}},
        {"as stored",
         "Subject: Re: =?ISO-8859-1?Q?Herv=E9?=\n",
         false,
         {"Subject: Re: =?ISO-8859-1?Q?Herv=E9?="}},
        {"a malformed word stays", "Subject: =?bogus?Q?x?=\n", true, {"Subject: =?bogus?Q?x?="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Content-Type line makes the message MIME. The body line carries an encoded word to
        // show that body text stays as stored.
        const std::string message = c.header + mimeHeader + "\nbody =?UTF-8?B?Q2Fmw6k=?=\n";
        TIndexEntry entry = batch({message}, 0);
        TMsgLines lines(path, 50, 100, &entry, "Newsgroup: test");
        lines.decode = c.decode;
        EXPECT_GT(lines.load(), 0);
        std::vector<std::string> expected = c.shown;
        expected.insert(expected.end(), {"Content-Type: text/plain; charset=utf-8", "",
                                         "body =?UTF-8?B?Q2Fmw6k=?="});
        EXPECT_EQ(all(lines), expected) << "the body's text is never taken for a header";
    }
}

// The stored line is 1800 bytes of "=C3=A9", which decodes to 600 bytes. Unlike a stored line, it
// is not cut into 255-byte pieces, so load returns 600.
TEST_F(MsgLinesTest, LongDecodedLinesAreHeldWhole) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "=C3=A9"; // 600 bytes of two-byte characters
    TIndexEntry entry = batch({"Subject: s\nContent-Type: text/plain; charset=utf-8\n"
                               "Content-Transfer-Encoding: quoted-printable\n\n" +
                               text + "\n"},
                              0);
    TMsgLines lines(path, 50, 100, &entry, "Newsgroup: test");
    lines.decode = true;
    // The viewer wraps it to the window; saving and quoting take it as it was written.
    EXPECT_EQ(lines.load(), 600);
    std::string e;
    for (int i = 0; i < 300; ++i)
        e += "\xC3\xA9";
    EXPECT_EQ(all(lines),
              (std::vector<std::string>{"Subject: s", "Content-Type: text/plain; charset=utf-8",
                                        "Content-Transfer-Encoding: quoted-printable", "", e}));
}

TEST_F(MsgLinesTest, NothingToShow) {
    // Three empty lines give a longest line of 0, which by itself is not running out of memory.
    TIndexEntry entry = batch({"\n\n\n"}, 0);
    TMsgLines empty(path, 50, 100, &entry, "");
    EXPECT_EQ(empty.load(), 0);
    EXPECT_FALSE(empty.ranOutOfMemory());

    TIndexEntry missing = makeEntry(0, 10);
    // A file that cannot be opened also gives 0 and no lines.
    TMsgLines unopened(dir + "/absent.msg", 50, 100, &missing, "");
    EXPECT_EQ(unopened.load(), 0); // reported; no application shows it here
    EXPECT_EQ(unopened.getCount(), 0);

    TIndexEntry big = batch({"Subject: s\n\nbody\n"}, 0);
    // Low memory is on only around construction and load, and off again before the checks, so
    // other tests run without it.
    setLowMemoryForTest(true);
    TMsgLines low(path, 50, 100, &big, "");
    int longest = low.load();
    setLowMemoryForTest(false);
    // Under low memory load gives 0, and ranOutOfMemory tells this case apart from an empty
    // message.
    EXPECT_EQ(longest, 0);
    EXPECT_TRUE(low.ranOutOfMemory());
}

} // namespace
