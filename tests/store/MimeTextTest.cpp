// The scan of a MIME body's structure against the whole decode: for every form it takes, the very
// lines decodeMimeBody gives; the forms it leaves to the whole decode, declined.
#include "store/MimeText.h"
#include "store/MimeBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The same shared header as in MimeBodyTest, with no empty line yet.
const std::string head = "From: a@example.com\nSubject: s\nMIME-Version: 1.0\n";

// Builds a one-part message; an empty encoding leaves the Content-Transfer-Encoding field out.
std::string single(const std::string& type, const std::string& encoding, const std::string& body) {
    return head + "Content-Type: " + type + "\n" +
           (encoding.empty() ? "" : "Content-Transfer-Encoding: " + encoding + "\n") + "\n" + body;
}

// The fields and body of one part without the message header, to follow a delimiter line inside a
// multipart.
std::string part(const std::string& type, const std::string& encoding, const std::string& body) {
    return "Content-Type: " + type + "\n" +
           (encoding.empty() ? "" : "Content-Transfer-Encoding: " + encoding + "\n") + "\n" + body;
}

// Unlike the other test's builder, the boundary parameter sits on a folded continuation line, the
// caller may choose the boundary, and an epilogue line follows the closing delimiter; none of the
// epilogue may appear in the text. closed=false drops both the closing line and the epilogue.
std::string multipart(const std::string& subtype, const std::vector<std::string>& parts,
                      bool closed = true, const std::string& boundary = "b1") {
    std::string m = head + "Content-Type: multipart/" + subtype + ";\n boundary=\"" + boundary +
                    "\"\n\nThis is a multi-part message in MIME format.\n";
    for (const std::string& p : parts)
        m += "--" + boundary + "\n" + p;
    if (closed) m += "--" + boundary + "--\nepilogue\n";
    return m;
}

// "Grüße aus Köln, kernel panic" in UTF-8, ISO-8859-1, KOI8-R ("лорем ipsum"), Shift_JIS
// ("日本語のテキスト").
const std::string utf8Text = "Gr\xC3\xBC\xC3\x9F"
                             "e aus K\xC3\xB6ln, kernel panic\n";
// Carries a soft break inside "kernel", so a scan that takes it must rejoin the word.
const std::string utf8Qp = "Gr=C3=BC=C3=9Fe aus K=C3=B6ln, ker=\nnel panic\n";
const std::string utf8B64 = "R3LDvMOfZSBhdXMgS8O2bG4sIGtlcm5lbCBwYW5pYwo=\n";
const std::string latin1Qp = "Gr=FC=DFe aus K=F6ln, kernel panic\n";
const std::string latin1B64 = "R3L832UgYXVzIEv2bG4sIGtlcm5lbCBwYW5pYwo=\n";
const std::string koi8Qp = "=CC=CF=D2=C5=CD ipsum\n";
const std::string koi8B64 = "zM/Sxc0gaXBzdW0K\n";
const std::string sjisB64 = "k/qWe4zqgsyDZYNMg1iDZwo=\n";
const std::string sjisQp = "=93=FA=96{=8C=EA=82=CC=83e=83L=83X=83g\n";

// scanned is the expected result of MimeTextScan::scan for the message.
struct Case {
    const char* name;
    std::string message;
    bool scanned; // false: left to the whole decode
};

// Each case checks both directions: what the scan takes must give the very text of the whole
// decode, and what it declines must be declined, so a scan that wrongly takes a message fails even
// if its text happens to match.
TEST(MimeTextTest, GivesTheLinesOfTheWholeDecodeOrDeclines) {
    // plain and html serve as parts in the multipart cases; html is declared base64 in ISO-8859-1,
    // so an alternative tests both the choice of part and the conversion.
    const std::string plain = part("text/plain; charset=utf-8", "quoted-printable", utf8Qp);
    const std::string html = part("text/html; charset=iso-8859-1", "base64",
                                  "PHA+PGEgaHJlZj0ieCI+a2VybmVsPC9hPiAmYW1wOyBwYW5pYzwvcD4K\n");
    const std::vector<Case> cases = {
        // Single parts in every transfer encoding and charset.
        {"QP UTF-8", single("text/plain; charset=utf-8", "quoted-printable", utf8Qp), true},
        {"base64 UTF-8", single("text/plain; charset=\"UTF-8\"", "base64", utf8B64), true},
        {"QP ISO-8859-1", single("text/plain; charset=iso-8859-1", "quoted-printable", latin1Qp),
         true},
        {"base64 ISO-8859-1", single("text/plain; charset=ISO-8859-1", "base64", latin1B64), true},
        {"QP KOI8-R", single("text/plain; charset=koi8-r", "quoted-printable", koi8Qp), true},
        {"base64 KOI8-R", single("text/plain; charset=koi8-r", "Base64", koi8B64), true},
        {"base64 Shift_JIS", single("text/plain; charset=Shift_JIS", "base64", sjisB64), true},
        {"QP Shift_JIS", single("text/plain; charset=shift_jis", "quoted-printable", sjisQp), true},
        {"8bit KOI8-R", single("text/plain; charset=koi8-r", "8bit", "\xCC\xCF\xD2\xC5\xCD\n"),
         true},
        {"an unknown charset stays as it is",
         single("text/plain; charset=x-unknown", "8bit", "caf\xE9\n"), true},
        {"no Content-Type", head + "Content-Transfer-Encoding: base64\n\n" + utf8B64, true},
        {"an mbox envelope line",
         "From a@b Sun Nov 12 11:07:35 2017\n" +
             single("text/plain; charset=utf-8", "base64", utf8B64),
         true},
        // Quoted-printable at its edges.
        {"QP soft breaks, LF and CR LF, and a key cut by one",
         single("text/plain", "quoted-printable", "ker=\nnel pa=\r\nnic=\r\nx\r\ny\n"), true},
        {"QP that is not: '=' kept, lower-case hex, a last '='",
         single("text/plain", "quoted-printable", "a=ZZb =e9 c=3 =\nd=\n==41 =0\n= \nend="), true},
        // Base64 at its edges.
        {"base64 with CR LF line ends",
         single("text/plain", "base64", "a2VybmVsIHBh\r\nbmljCg==\r\n"), true},
        {"a broken base64 tail shown as it stands",
         single("text/plain", "base64", "a2VybmVsIHBh\nbmljCg==\nYWJj!!\n"), true},
        {"base64 lines not in groups of four",
         single("text/plain", "base64", "a2VybmVsIHBhbmlj\nCg\n=="), true},
        {"base64 with blanks after the lines", single("text/plain", "base64", "a2Vy \nbmVs\t\n"),
         true},
        {"a base64 tail without its padding", single("text/plain", "base64", "a2VybmVsIHBhbmljC"),
         true},
        // HTML and flowed text, as the view shows them.
        {"HTML alone", single("text/html; charset=utf-8", "", "<p>kernel <b>panic</b></p>\n"),
         true},
        {"format=flowed",
         single("text/plain; format=flowed; delsp=yes", "quoted-printable",
                "kernel =\npanic is  \nhere \n> quoted \n> more\n"),
         true},
        // Multiparts.
        {"alternative: the plain twin of HTML", multipart("alternative", {plain, html}), true},
        {"alternative: HTML first, plain second", multipart("alternative", {html, plain}), true},
        {"alternative without plain text: the HTML", multipart("alternative", {html}), true},
        {"mixed: text parts one after another",
         multipart("mixed", {plain, part("text/plain; charset=koi8-r", "base64", koi8B64), html,
                             "\nno header at all\n\n"}),
         true},
        {"a part that ends in an empty line",
         multipart("mixed", {part("text/plain", "", "one\n\n"), part("text/plain", "", "two")}),
         true},
        {"mixed inside mixed",
         head + "Content-Type: multipart/mixed; boundary=outer\n\n--outer\n" +
             "Content-Type: multipart/alternative; boundary=inner\n\n--inner\n" + plain +
             "--inner\n" + html + "--inner--\n--outer\n" + part("text/plain", "", "after\n") +
             "--outer--\n",
         true},
        {"a multipart never closed", multipart("mixed", {plain, html}, false), true},
        {"a boundary inside a base64 line",
         multipart("mixed",
                   {part("text/plain", "base64", "a2VybmVs--b1IHBh\nbmljCg==\n--b1x\n"), plain}),
         true},
        {"a boundary line with blanks after it",
         head + "Content-Type: multipart/mixed; boundary=b1\n\n--b1 \t\n" + plain + "--b1--  \n",
         true},
        {"a boundary that begins with dashes",
         multipart("mixed", {plain, html}, true, "----=_Part_7_1.2"), true},
        {"a soft break just before a boundary",
         multipart("mixed", {part("text/plain", "quoted-printable", "kern="), plain}), true},
        {"an inline text part", multipart("mixed", {"Content-Disposition: inline\n" + plain}),
         true},
        {"a part header that runs over two lines",
         multipart("mixed", {"Content-Type: text/plain;\n\tcharset=koi8-r\n"
                             "Content-Transfer-Encoding:\n base64\n\n" +
                             koi8B64}),
         true},
        // Left to the whole decode.
        {"not MIME", "From: a\nSubject: s\n\nhello=20\n", false},
        {"a Content-Disposition alone is not MIME",
         "From: a\nContent-Disposition: inline\n\nhello=20\n", false},
        {"a header line of a carriage return",
         head + "\r\n" + single("text/html", "", "<p>x</p>\n").substr(head.size()), false},
        {"no empty line after the header", head + "Content-Type: text/plain\n", false},
        {"a message inside",
         multipart("mixed", {plain, "Content-Type: message/rfc822\n\n" +
                                        single("text/plain", "base64", utf8B64)}),
         false},
        {"a message alone", single("message/rfc822", "", single("text/plain", "", "inner\n")),
         false},
        {"an attachment",
         multipart("mixed", {plain, "Content-Type: application/pdf; name=a.pdf\n"
                                    "Content-Transfer-Encoding: base64\n\nJVBERi0=\n"}),
         false},
        {"a text attachment",
         multipart("mixed", {plain, "Content-Disposition: attachment\n" + plain}), false},
        {"an unknown transfer encoding", single("text/plain", "x-uuencode", "begin 644 a\n"),
         false},
        {"an encoded multipart",
         head +
             "Content-Type: multipart/mixed; boundary=b1\nContent-Transfer-Encoding: base64\n\n" +
             "--b1\n" + plain + "--b1--\n",
         false},
        {"a multipart without a boundary", single("multipart/mixed", "", "text\n"), false},
        {"a boundary that ends in a blank", multipart("mixed", {plain}, true, "b1 "), false},
        {"a multipart whose boundary never comes", multipart("mixed", {}, false), false},
        {"a parameter in RFC 2231 form", single("text/plain; charset*=utf-8''koi8-r", "", "text\n"),
         false},
        {"a comment in the Content-Type",
         single("text/plain (comment); charset=koi8-r", "", "text\n"), false},
        {"a Content-Type twice", head + "Content-Type: text/plain\n" + part("text/html", "", "x"),
         false},
        {"a part whose header has no end", multipart("mixed", {"Content-Type: text/plain\n"}),
         false},
        {"a header line that is no field", head + "not a field\n\ntext\n", false},
        {"a field name with a blank", head + "X Mailer: y\n\ntext\n", false},
        {"a header that starts with a continuation line",
         "envelope\n a@example.com\n" +
             single("text/plain", "quoted-printable", "a=3Db\n").substr(31),
         false},
        {"a field name beyond ASCII", head + "X-Ma\xC3\xAFler: y\n\ntext\n", false},
        {"a long field name with a delete byte",
         head + "X-Long-Field-Name-\x7F-Beyond-Sixteen: y\n\ntext\n", false},
        {"a long field name", head + "X-Long-Field-Name-Beyond-Sixteen: y\n\ntext\n", true},
        {"CR LF in a multipart",
         head + "Content-Type: multipart/mixed; boundary=b1\n\n--b1\r\n\r\ntext\r\n--b1--\r\n",
         false},
        {"the same boundary inside",
         head + "Content-Type: multipart/mixed; boundary=b1\n\n--b1\n" +
             "Content-Type: multipart/mixed; boundary=b1\n\n--b1\n" + plain + "--b1--\n",
         false},
        {"alternative beside a multipart of the same boundary",
         multipart("alternative", {plain, "Content-Type: multipart/mixed; boundary=b1\n\n--b1\n" +
                                              plain + "--b1--\n"}),
         false},
        {"alternative beside a multipart that holds one of the same boundary",
         multipart("alternative", {plain, "Content-Type: multipart/mixed; boundary=b2\n\n--b2\n"
                                          "Content-Type: multipart/mixed; boundary=b1\n\n--b1\n" +
                                              plain + "--b2--\n"}),
         false},
        {"alternative beside a multipart of another boundary",
         multipart("alternative",
                   {plain, "Content-Type: multipart/related; boundary=b2\n\n--b2\n" + html +
                               "--b2\nContent-Type: image/png\n\nxx\n--b2--\n"}),
         true},
        {"alternative of a multipart without plain text",
         multipart("alternative", {html, "Content-Type: multipart/mixed; boundary=b2\n\n--b2\n" +
                                             plain + "--b2--\n"}),
         false},
        {"alternative of no text", multipart("alternative", {"Content-Type: image/png\n\nxx\n"}),
         false},
        {"a digest", multipart("digest", {"\n" + single("text/plain", "", "inner\n")}), false},
    };
    // One scanner serves every case, so a result must not depend on what an earlier scan left
    // behind.
    MimeTextScan scan;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a scan's output is compared without leftovers.
        std::string text;
        const bool scanned = scan.scan(c.message, text);
        EXPECT_EQ(scanned, c.scanned);
        // A declined message has no text to compare.
        if (!scanned) continue;
        // The whole decode at its default width is the reference for the scan's text.
        const MimeBody whole = decodeMimeBody(c.message);
        // A message the scan takes must be MIME to the whole decode too; ASSERT leaves the test
        // body here, so later cases do not run.
        ASSERT_TRUE(whole.mime);
        std::string expected;
        // Each line gets a newline, the last included, so the scanned text must end in one and an
        // empty line appears as a lone newline.
        for (const std::string& line : whole.lines)
            expected += line + "\n";
        EXPECT_EQ(text, expected);
    }
}

} // namespace
