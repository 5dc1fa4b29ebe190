// The decoded body of MIME messages: encodings, charsets, the parts chosen and the lines for the
// others, HTML as text, and damaged messages that show what decodes and the raw rest.
#include "store/MimeBody.h"

#include "store/HtmlText.h"
#include "tests/support/MemoryLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One table row: name is streamed into each failing expectation, message is the raw text given to
// decodeMimeBody, mime is the expected MimeBody::mime flag and lines the expected decoded lines,
// each without its line end.
struct Case {
    const char* name;
    std::string message;
    bool mime;
    Lines lines;
};

// Shared header for the built messages; it ends in a newline but has no empty line, so each
// builder can add its own fields before the blank line that ends the header.
const std::string head = "From: a@example.com\nSubject: s\nMIME-Version: 1.0\n";

// Builds a one-part message: the Content-Type field, a Content-Transfer-Encoding field only when
// encoding is non-empty, then the empty line and the body unchanged. An empty encoding leaves the
// default transfer encoding in force, as the HTML-only case uses.
std::string single(const std::string& type, const std::string& encoding, const std::string& body) {
    return head + "Content-Type: " + type + "\n" +
           (encoding.empty() ? "" : "Content-Transfer-Encoding: " + encoding + "\n") + "\n" + body;
}

// Builds a multipart whose boundary is always b1, with a preamble line that must not reach the
// decoded lines. Each part is appended after a "--b1" line exactly as given, so a part must end in
// a newline for the next delimiter to start its own line; closed=false drops the final "--b1--"
// line to model a message cut short.
std::string multipart(const std::string& subtype, const std::vector<std::string>& parts,
                      bool closed = true) {
    std::string m = head + "Content-Type: multipart/" + subtype + "; boundary=\"b1\"\n\n" +
                    "This is a multi-part message in MIME format.\n";
    for (const std::string& p : parts)
        m += "--b1\n" + p;
    if (closed) m += "--b1--\n";
    return m;
}

// The two parts used in alternatives: the plain one decodes to "The text." and the HTML one to
// "The HTML.", so the expected lines show which part was chosen.
const std::string plainPart = "Content-Type: text/plain; charset=us-ascii\n\nThe text.\n";
const std::string htmlPart = "Content-Type: text/html\n\n<p>The <b>HTML</b>.</p>\n";

TEST(MimeBodyTest, DecodesWhatIsShownAsText) {
    // Part sizes count the decoded part without the line end before the next delimiter: the PDF's
    // 8 base64 characters give 6 bytes, the signature line "-----BEGIN PGP SIGNATURE-----" is 29
    // bytes, and the forwarded message is 20 + 37 + 1 + 6 = 64 bytes for its From line, Subject
    // line, empty line and "Inner.". Shown parts are kept apart by one empty line, and a forwarded
    // message's lines follow its part line, with an encoded Subject decoded.
    const std::vector<Case> cases = {
        {"no MIME fields: nothing to decode",
         "From: a\nSubject: s\n\nhello=20\n=46rom\n",
         false,
         {}},
        {"header without an empty line", "From: a\nContent-Type: text/plain\n", false, {}},
        {"MIME field in an envelope-led mailbox message",
         "From a@b Sun Nov 12 11:07:35 2017\nContent-Type: text/plain; charset=utf-8\n\nx\n",
         true,
         {"x"}},
        {"an mbox area's message: its envelope line after the \"From \"",
         "a@b Sun Nov 12 11:07:35 2017\nContent-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: base64\n\neA==\n",
         true,
         {"x"}},
        {"quoted-printable with soft breaks",
         single("text/plain; charset=US-ASCII", "quoted-printable",
                "> not sure, =20\n\n=46rom what I can see, a lo=\nng line.\nend=\n"),
         true,
         {"> not sure,  ", "", "From what I can see, a long line.", "end"}},
        {"base64 text, CR LF line ends, UTF-8",
         single("text/plain; charset=utf-8", "base64",
                "SGVsbG8sIHdvcmxkIQ0KU2Vjb25kIGxpbmUgw6kNCg==\n"),
         true,
         {"Hello, world!", "Second line \xC3\xA9"}},
        {"ISO-8859-1 8-bit",
         single("text/plain; charset=ISO-8859-1", "8bit",
                "Gr\xFC\xDF"
                "e\n"),
         true,
         {"Gr\xC3\xBC\xC3\x9F"
          "e"}},
        {"windows-1252 quoted-printable",
         single("text/plain; charset=windows-1252", "quoted-printable", "=93q=94 =80 5\n"),
         true,
         {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC 5"}},
        {"Content-Type alone without MIME-Version",
         "From: a\nContent-Type: text/plain; charset=iso-8859-1\n\ncaf\xE9\n",
         true,
         {"caf\xC3\xA9"}},
        {"alternative prefers text/plain wherever it stands",
         multipart("alternative", {htmlPart, plainPart}),
         true,
         {"The text."}},
        {"alternative holding plain text inside a multipart",
         multipart("alternative", {"Content-Type: multipart/mixed; boundary=\"b2\"\n\n--b2\n" +
                                       plainPart + "--b2--\n",
                                   htmlPart}),
         true,
         {"The text."}},
        {"alternative of HTML only", multipart("alternative", {htmlPart}), true, {"The HTML."}},
        {"mixed with an attachment line where it stands",
         multipart("mixed", {plainPart,
                             "Content-Type: application/pdf; name=\"r.pdf\"\n"
                             "Content-Disposition: attachment; filename=\"r.pdf\"\n"
                             "Content-Transfer-Encoding: base64\n\nJVBERi0x\n",
                             "Content-Type: text/plain\n\nAfter.\n"}),
         true,
         {"The text.", "", "[Part: application/pdf, \"r.pdf\", 6 bytes]", "", "After."}},
        // The line end before a boundary belongs to the boundary: "abc" is 3 bytes.
        {"text attachment is a line, not text",
         multipart("mixed", {"Content-Type: text/plain\nContent-Disposition: attachment; "
                             "filename=log.txt\n\nabc\n"}),
         true,
         {"[Part: text/plain, \"log.txt\", 3 bytes]"}},
        {"signed shows its text and a line for the signature",
         multipart("signed; protocol=\"application/pgp-signature\"",
                   {"Content-Type: text/plain; charset=US-ASCII\nContent-Transfer-Encoding: "
                    "quoted-printable\n\nSigned=20text.\n",
                    "Content-Type: application/pgp-signature; name=signature.asc\n\n"
                    "-----BEGIN PGP SIGNATURE-----\n"}),
         true,
         {"Signed text.", "", "[Part: application/pgp-signature, \"signature.asc\", 29 bytes]"}},
        {"HTML only",
         single("text/html; charset=iso-8859-1", "",
                "<html><head><style>p {color: red}</style><title>T</title></head>\n<body>"
                "<p>Hello &amp; welcome,\n  caf\xE9</p><p>Second<br>line &#8364;"
                "</p><script>x()</script></body></html>\n"),
         true,
         {"Hello & welcome, caf\xC3\xA9", "", "Second", "line \xE2\x82\xAC"}},
        {"forwarded message",
         multipart("mixed", {plainPart, "Content-Type: message/rfc822\n\nFrom: b@example.com\n"
                                        "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n\nInner.\n"}),
         true,
         {"The text.", "", "[Part: message/rfc822, 64 bytes]", "From: b@example.com",
          "Subject: Gr\xC3\xBC\xC3\x9F"
          "e",
          "", "Inner."}},
    };
    // Each case is decoded on its own at the default width; the name tags both expectations so a
    // failure shows which case broke.
    for (const Case& c : cases) {
        MimeBody body = decodeMimeBody(c.message);
        EXPECT_EQ(body.mime, c.mime) << c.name;
        EXPECT_EQ(body.lines, c.lines) << c.name;
    }
}

TEST(MimeBodyTest, FlowedTextIsJoinedAndWrappedKeepingQuoteDepth) {
    // The delsp case appends to this type, and the check below treats any type containing "flowed"
    // as flowed.
    const std::string flowed = "text/plain; charset=utf-8; format=flowed";
    struct FlowCase {
        const char* name;
        std::string type, body;
        // Wrap column in characters; in the cases that pass 0, no line is wrapped, only soft
        // breaks are joined.
        int width;
        Lines lines;
    };
    // At width 20, "The quick brown fox" is 19 characters and adding " jumps" would make 25, so
    // the line breaks there; at 40, the first line runs to "lazy" (39) since " dog." would reach
    // 44. Quote markers count toward the width: ">> one two three" is exactly 16 at width 16, and
    // each wrapped line repeats its own depth's markers.
    const FlowCase cases[] = {
        {"soft breaks joined, wrapped to the width",
         flowed,
         "The quick brown \nfox jumps over \nthe lazy dog.\nNext.\n",
         20,
         {"The quick brown fox", "jumps over the lazy", "dog.", "Next."}},
        {"wider: fewer lines",
         flowed,
         "The quick brown \nfox jumps over \nthe lazy dog.\n",
         40,
         {"The quick brown fox jumps over the lazy", "dog."}},
        {"quote depth kept on every wrapped line",
         flowed,
         ">> one two three \n>> four five six\n> answer \n> here\nmine\n",
         16,
         {">> one two three", ">> four five six", "> answer here", "mine"}},
        {"a change of depth ends the paragraph",
         flowed,
         "> quoted \nnot quoted\n",
         0,
         {"> quoted ", "not quoted"}},
        {"DelSp=yes drops the blank of the soft break",
         flowed + "; delsp=yes",
         "Donau\xC3\xB6 \nschiff\n",
         0,
         {"Donau\xC3\xB6schiff"}},
        {"space-stuffing undone; the signature line stays apart",
         flowed,
         " From here \non.\n-- \nAnn\n",
         0,
         {"From here on.", "-- ", "Ann"}},
        {"a word longer than the width stays whole",
         flowed,
         "see https://example.com/a/very/long/path now\n",
         12,
         {"see", "https://example.com/a/very/long/path", "now"}},
        {"without format=flowed the lines stay as sent",
         "text/plain; charset=utf-8",
         "The quick brown \nfox.\n",
         40,
         {"The quick brown ", "fox."}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case goes through single with 8bit, so only the declared type and the width differ
        // between cases.
        MimeBody body = decodeMimeBody(single(c.type, "8bit", c.body), c.width);
        EXPECT_EQ(body.lines, c.lines);
        // The flowed flag must be true for every type naming flowed, the delsp one included, and
        // false for the last case.
        EXPECT_EQ(body.flowed, c.type.find("flowed") != std::string::npos);
    }
}

TEST(MimeBodyTest, DamagedMessagesShowWhatDecodesAndTheRawRest) {
    // Without a usable boundary the body comes out as plain lines, the "--x" line included. In
    // base64 the decode stops at the first line that is not sound base64, is an incomplete group
    // ("TGl" is 3 characters, not 4) or follows padding, and every line from there is shown raw
    // even where it would decode. Bytes a charset cannot convert, or an unknown charset or
    // transfer encoding, pass through unchanged.
    const std::vector<Case> cases = {
        {"multipart without a boundary parameter",
         head + "Content-Type: multipart/mixed\n\nline one\n--x\nline two\n",
         true,
         {"line one", "--x", "line two"}},
        {"boundary that never comes",
         head + "Content-Type: multipart/mixed; boundary=zz\n\nline one\n--x\nline two\n",
         true,
         {"line one", "--x", "line two"}},
        {"last part never closed", multipart("mixed", {plainPart}, false), true, {"The text."}},
        {"bad base64: the sound lines decode, the rest is raw",
         single("text/plain", "base64", "R29vZCBzdGFydCEK\nthis !! is not base64\nTGluZSBvbmUK\n"),
         true,
         {"Good start!", "this !! is not base64", "TGluZSBvbmUK"}},
        {"base64 cut short keeps the incomplete group raw",
         single("text/plain", "base64", "TGluZSBvbmUKTGluZSB0d28K\nTGl\n"),
         true,
         {"Line one", "Line two", "TGl"}},
        {"data after base64 padding is raw",
         single("text/plain", "base64", "R29vZCBzdGFydAo=\nTGluZSBvbmUK\n"),
         true,
         {"Good start", "TGluZSBvbmUK"}},
        {"unknown charset keeps the decoded bytes",
         single("text/plain; charset=x-no-such-charset", "quoted-printable", "caf=E9\n"),
         true,
         {"caf\xE9"}},
        {"bytes the charset forbids go through",
         single("text/plain; charset=utf-8", "8bit",
                "a\xFF"
                "b\n"),
         true,
         {"a\xFF"
          "b"}},
        {"invalid UTF-8 in a declared multi-byte charset",
         single("text/plain; charset=shift_jis", "8bit", "ok \x82\n"),
         true,
         {"ok \x82"}},
        {"unknown transfer encoding shows the bytes",
         single("text/plain", "x-weird", "as is\n"),
         true,
         {"as is"}},
    };
    // Same check as the first table: the mime flag and the exact lines, tagged with the case name.
    for (const Case& c : cases) {
        MimeBody body = decodeMimeBody(c.message);
        EXPECT_EQ(body.mime, c.mime) << c.name;
        EXPECT_EQ(body.lines, c.lines) << c.name;
    }
}

// A large base64 part decodes within a memory limit that one copy of the message and its
// decoded lines fit, but not the copies a decoder makes when it copies the message for the
// parser and the part for decoding. Runs in a child process with a limit on its memory.
TEST(MimeBodyTest, ALargeBase64PartDecodesWithoutCopiesOfTheWhole) {
#if defined(__SANITIZE_ADDRESS__)
    // Skipped rather than run under a limit that the sanitizer's own reservations would exceed.
    GTEST_SKIP() << "the address sanitizer reserves more memory than any limit would allow";
#else
    // 24 MB of text in lines of 200 letters, 32 MB as base64.
    const std::string line = std::string(199, 'k') + "\n";
    std::string text;
    // (24 << 20) / 200 = 25165824 / 200 = 125829 whole lines, so text is 25165800 bytes, a
    // multiple of 3, and no group below needs padding.
    for (size_t i = 0; i < (size_t(24) << 20) / line.size(); ++i)
        text += line;
    // The standard base64 alphabet, indexed by each 6-bit group.
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    // 25165800 / 3 * 4 = 33554400 characters, plus 441505 newlines (one per 57 input bytes) and a
    // little slack, which holds the whole encoding, so the appends below never reallocate.
    encoded.reserve(text.size() / 3 * 4 + text.size() / 57 + 8);
    for (size_t i = 0; i < text.size(); i += 3) {
        // Packs up to three bytes into the low 24 bits of n, first byte highest, with missing
        // bytes left zero. For "kkk" (0x6B each), n is 0x6B6B6B and its 6-bit groups 26, 54, 45
        // and 43 give "a2tr".
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << 16;
        if (i + 1 < text.size())
            n |= static_cast<uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8;
        if (i + 2 < text.size()) n |= static_cast<unsigned char>(text[i + 2]);
        encoded += alphabet[n >> 18 & 63];
        encoded += alphabet[n >> 12 & 63];
        // A group with fewer than three input bytes is padded with '='; with this text's size it
        // never happens.
        encoded += i + 1 < text.size() ? alphabet[n >> 6 & 63] : '=';
        encoded += i + 2 < text.size() ? alphabet[n & 63] : '=';
        // The group starting at offset 54 of each 57-byte run is that run's last, so a newline
        // follows every 76 output characters.
        if (i % 57 == 54) encoded += '\n';
    }
    encoded += '\n';
    // Counted before text is freed; each decoded line is expected to be the 199 letters without
    // their newline.
    const size_t lines = text.size() / line.size();
    // text and encoded are freed before the limited run, so that message is the one large buffer
    // still held; shrink_to_fit asks to give back the capacity that clear keeps.
    text.clear();
    text.shrink_to_fit();
    const std::string message = single("text/plain", "base64", encoded);
    encoded.clear();
    encoded.shrink_to_fit();
    decodeMimeBody(single("text/plain", "base64", "YQ==\n")); // GMime set up before the limit

    // Room for the decoded lines and the part once more, not for two more copies of it.
    const int status = testmemory::runWithMemoryLimit(message.size() * 2 + (rlim_t(16) << 20), [&] {
        // bad_alloc is caught so that running out of memory comes back as a status of its own
        // instead of ending the child abnormally.
        try {
            MimeBody body = decodeMimeBody(message);
            // 0 only when all 125829 lines came back and the last equals line without its newline;
            // 1 means the decode finished with the wrong lines.
            return body.lines.size() == lines && body.lines.back() == line.substr(0, 199) ? 0 : 1;
        } catch (const std::bad_alloc&) {
            return 2;
        }
    });
    // Only 0 passes, so wrong lines (1) and running out of memory (2) both fail the test.
    EXPECT_EQ(status, 0);
#endif
}

TEST(HtmlTextTest, TextOfHtml) {
    // List items become "* " lines, pre keeps its blanks and breaks, comments are dropped, known
    // entities decode while unknown ones stay as written, a "<" that opens no tag stays text, an
    // unclosed style hides all after it, and each blockquote level adds one ">" with an empty line
    // between blocks.
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"plain words, no tags", {"plain words, no tags"}},
        {"<ul><li>one</li><li>two</li></ul>after", {"* one", "* two", "", "after"}},
        {"<pre>  a  b\n    c</pre>", {"  a  b", "    c"}},
        {"<!-- hidden --><p>a &lt;b&gt; &unknown; &#x41;&#66;</p>", {"a <b> &unknown; AB"}},
        {"a < b and <3 & c", {"a < b and <3 & c"}},
        {"<div>unclosed <a href=\"x>y\">link", {"unclosed link"}},
        {"<style>never closed", {}},
        {"<p>He wrote:</p><blockquote>one<blockquote>two</blockquote></blockquote>me",
         {"He wrote:", "", "> one", "", ">> two", "", "me"}},
    };
    for (const auto& [html, lines] : cases)
        EXPECT_EQ(htmlToText(html), lines) << html;
    // Paragraphs wrap at the width, counting characters rather than bytes.
    EXPECT_EQ(htmlToText("\xC3\xA9\xC3\xA9\xC3\xA9 bb cc", 6),
              (Lines{"\xC3\xA9\xC3\xA9\xC3\xA9 bb", "cc"}));
}

} // namespace
