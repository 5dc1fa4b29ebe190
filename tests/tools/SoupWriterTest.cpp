/*
 * Checks how soupgen writes messages: framing into one area file for each kind, refusal of
 * messages a kind cannot delimit, a packet's AREAS list beside its area files, body line counts,
 * and date formatting. MessageFileWriter is used as open, then add for each message, then close,
 * and it reports a count and a byte total. PacketWriter takes beginArea before each area's
 * messages and finish at the end. It reports the files it wrote, AREAS first, and their total
 * bytes.
 */
#include "tools/soupgen/SoupWriter.h"
#include "tests/tools/ToolsFixture.h"
#include "tools/soupgen/MailDate.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace soupgen;

namespace {

using SoupWriterTest = ToolsTest;

// Two messages: the first long enough that its binary length needs two bytes, with a body line
// an mbox must escape; the second with a last line that has no newline.
const std::string longBody = "Hello\nFrom here on\n" + std::string(300, 'x') + "\n";
// text1 is 20 + 13 + 1 header bytes plus a 320-byte body, or 354 in all. text2 is 13 + 1 + 9, or
// 23.
const std::string text1 = "From: a@example.org\nSubject: One\n\n" + longBody;
const std::string text2 = "Subject: Two\n\nlast line";

// The first message is built through add and the second by setting its header line directly. Both
// must render as text1 and text2.
std::vector<Message> twoMessages() {
    Message one;
    one.add("From", "a@example.org");
    one.add("Subject", "One");
    one.body = longBody;
    one.envelope = "a@example.org Mon Mar  4 10:00:00 1996";
    Message two;
    two.header = {"Subject: Two"};
    two.body = "last line";
    two.envelope = "b@example.org Tue Mar  5 11:00:00 1996";
    return {one, two};
}

// Turns each int into one byte; for example {0, 0, 0x01, 0x8E} is the big-endian 398.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

TEST_F(SoupWriterTest, EachKindFramesItsMessagesExactly) {
    ASSERT_EQ(text1.size(), 354u);
    ASSERT_EQ(text2.size(), 23u);
    // An envelope line is "From ", then the message's envelope, then a newline, making 44 bytes
    // for each of these.
    const std::string envelope1 = "From a@example.org Mon Mar  4 10:00:00 1996\n";
    const std::string envelope2 = "From b@example.org Tue Mar  5 11:00:00 1996\n";
    // In kind 'm' a body line beginning "From " gets a '>' in front, while the "From:" header is
    // left as it is.
    const std::string escaped1 = "From: a@example.org\nSubject: One\n\nHello\n>From here on\n" +
                                 std::string(300, 'x') + "\n";
    const std::string ctrlA = "\x01\x01\x01\x01\n";
    struct Case {
        char kind;
        std::string expected;
    } cases[] = {
        {'u', "#! rnews 354\n" + text1 + "#! rnews 23\n" + text2},
        {'m', envelope1 + escaped1 + "\n" + envelope2 + text2 + "\n\n"},
        {'M', ctrlA + text1 + ctrlA + ctrlA + text2 + "\n" + ctrlA},
        // Binary mail carries the envelope line inside the stated length; binary news does not.
        {'b',
         bytes({0, 0, 0x01, 0x8E}) + envelope1 + text1 + bytes({0, 0, 0, 67}) + envelope2 + text2},
        {'B', bytes({0, 0, 0x01, 0x62}) + text1 + bytes({0, 0, 0, 23}) + text2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind);
        const fs::path path = dir / (std::string(1, c.kind) + ".MSG");
        MessageFileWriter w;
        ASSERT_TRUE(w.open(path.string(), c.kind)) << w.error();
        for (const auto& m : twoMessages())
            ASSERT_TRUE(w.add(m)) << w.error();
        ASSERT_TRUE(w.close()) << w.error();
        EXPECT_EQ(read(path), c.expected);
        EXPECT_EQ(w.count(), 2u);
        // bytes must equal the size of the whole file, framing included.
        EXPECT_EQ(w.bytes(), c.expected.size());
    }
}

// Kind 'm' needs an envelope. An envelope holding a newline could forge header lines, so 'm' and
// 'b' refuse it. In 'M' a body line that starts with the four Ctrl-A bytes is refused even when
// more text follows them. The unknown kind 'x' is refused outright.
TEST_F(SoupWriterTest, RefusesMessagesItsKindCannotDelimit) {
    Message plain;
    plain.add("Subject", "x");
    plain.body = "body\n";
    Message noEnvelope = plain;
    Message delimiterInBody = plain;
    delimiterInBody.body = "one\n\x01\x01\x01\x01 two\n";
    Message brokenEnvelope = plain;
    brokenEnvelope.envelope = "a@example.org\nSubject: forged";
    struct Case {
        char kind;
        const Message& message;
    } cases[] = {{'m', noEnvelope},
                 {'m', brokenEnvelope},
                 {'b', brokenEnvelope},
                 {'M', delimiterInBody},
                 {'x', plain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind);
        std::string out, error;
        EXPECT_FALSE(frameMessage(c.kind, c.message, out, error));
        EXPECT_FALSE(error.empty());
    }
    // The same body is fine where lengths delimit messages.
    std::string out, error;
    EXPECT_TRUE(frameMessage('B', delimiterInBody, out, error)) << error;
}

// Areas are numbered from 0000000 in the order they begin. An area with no messages still gets a
// zero-length file, which adds nothing to bytes, so bytes is the sum of the other three files.
TEST_F(SoupWriterTest, PacketListsEveryAreaInAreas) {
    PacketWriter p((dir / "packet").string());
    ASSERT_TRUE(p.beginArea("comp.misc", "un")) << p.error();
    ASSERT_TRUE(p.add(twoMessages()[0])) << p.error();
    ASSERT_TRUE(p.beginArea("Email", "bn")) << p.error();
    ASSERT_TRUE(p.add(twoMessages()[1])) << p.error();
    ASSERT_TRUE(p.beginArea("Empty list", "mnm")) << p.error();
    ASSERT_TRUE(p.finish()) << p.error();

    EXPECT_EQ(read(dir / "packet" / "AREAS"), "0000000\tcomp.misc\tun\n"
                                              "0000001\tEmail\tbn\n"
                                              "0000002\tEmpty list\tmnm\n");
    EXPECT_EQ(p.files(),
              (std::vector<std::string>{"AREAS", "0000000.MSG", "0000001.MSG", "0000002.MSG"}));
    EXPECT_EQ(read(dir / "packet" / "0000000.MSG"), "#! rnews 354\n" + text1);
    EXPECT_EQ(fs::file_size(dir / "packet" / "0000002.MSG"), 0u);
    EXPECT_EQ(p.bytes(), fs::file_size(dir / "packet" / "AREAS") +
                             fs::file_size(dir / "packet" / "0000000.MSG") +
                             fs::file_size(dir / "packet" / "0000001.MSG"));
}

TEST_F(SoupWriterTest, AreaNamesAndKindsMustFitOnTheirLine) {
    for (auto [name, kind] :
         {std::pair{"comp\tmisc", "un"}, std::pair{"comp.misc", "u\tn"},
          std::pair{"two\nlines", "un"}, std::pair{"", "un"}, std::pair{"comp.misc", ""}}) {
        PacketWriter p((dir / "bad").string());
        // A tab or newline in the name or kind, or an empty name or kind, would break the AREAS
        // line and is refused. After that refusal, finish fails as well.
        EXPECT_FALSE(p.beginArea(name, kind)) << name << " / " << kind;
        EXPECT_FALSE(p.error().empty());
        EXPECT_FALSE(p.finish());
    }
}

TEST(SoupLinesTest, CountsALastLineWithoutNewline) {
    struct Case {
        const char* body;
        size_t lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"\n\n", 2}, {"a\n\nb\n", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(countLines(c.body), c.lines) << c.body;
}

// The zone is in minutes east of UTC, so -300 prints as -0500. The RFC 822 form shows the local
// day without padding, while the envelope form stays in UTC and pads the day with a blank, as in
// "Sep  3". The last case is a moment before 1970, given as negative seconds.
TEST(MailDateTest, FormatsDatesOfMailAndEnvelopes) {
    struct Case {
        int64_t utc;
        int zone;
        const char* rfc822;
        const char* envelope;
    } cases[] = {
        {utcSeconds(1996, 3, 13, 14, 41, 7), -300, "Wed, 13 Mar 1996 09:41:07 -0500",
         "Wed Mar 13 14:41:07 1996"},
        // The local day differs from the UTC day.
        {utcSeconds(1996, 2, 29, 20, 5, 0), 540, "Fri, 1 Mar 1996 05:05:00 +0900",
         "Thu Feb 29 20:05:00 1996"},
        {utcSeconds(2017, 9, 3, 17, 38, 56), 0, "Sun, 3 Sep 2017 17:38:56 +0000",
         "Sun Sep  3 17:38:56 2017"},
        {utcSeconds(1969, 12, 31, 23, 59, 59), 330, "Thu, 1 Jan 1970 05:29:59 +0530",
         "Wed Dec 31 23:59:59 1969"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rfc822Date(c.utc, c.zone), c.rfc822);
        EXPECT_EQ(envelopeDate(c.utc), c.envelope);
    }
}

} // namespace
