// The search of MIME bodies through the scan of their structure, run beside the whole decode of
// every body: the same messages found, in every form the scan takes or leaves, whatever the read
// buffer and the order the messages are searched in.
#include "reading/BodySearch.h"
#include "store/MsgList.h"

#include "tests/reading/ReadingFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

using namespace readingtest;

namespace {

// Headers shared by every top-level message; single() and multipart() each add their own
// Content-Type.
const std::string head = "From: a@example.com\nSubject: s\nMIME-Version: 1.0\n";

// A one-part message: the content headers, a blank line, and the body as given, still encoded.
std::string single(const std::string& type, const std::string& encoding, const std::string& body) {
    return head + "Content-Type: " + type + "\nContent-Transfer-Encoding: " + encoding + "\n\n" +
           body;
}

// A body part of a multipart, without the top-level headers.
std::string part(const std::string& type, const std::string& encoding, const std::string& body) {
    return "Content-Type: " + type + "\nContent-Transfer-Encoding: " + encoding + "\n\n" + body;
}

// The boundary is always b1. Each part follows a "--b1" line and "--b1--" closes the body, so a
// part must end with a newline for the next delimiter to start a line.
std::string multipart(const std::string& subtype, const std::vector<std::string>& parts) {
    std::string m = head + "Content-Type: multipart/" + subtype + "; boundary=\"b1\"\n\n";
    for (const std::string& p : parts)
        m += "--b1\n" + p;
    return m + "--b1--\n";
}

// The string n times over; n of zero gives an empty string.
std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

struct Case {
    const char* name;
    std::string message;
    std::vector<std::pair<std::string, bool>> keys; // and whether the message is found
};

// The scan must meet these as the whole decode does. Of two alternatives only the plain text is
// searched. Without one, the HTML is searched as drawn, so "&amp;" counts as "&" and no tag or
// attribute name matches. A nested message/rfc822 is decoded as well, and part headers are never
// searched.
std::vector<Case> cases() {
    // "Grüße aus Köln, kernel panic" in UTF-8 and ISO-8859-1; "лорем ipsum" in KOI8-R;
    // "日本語のテキスト" in Shift_JIS.
    const std::string kernelUtf8Qp = "Gr=C3=BC=C3=9Fe aus K=C3=B6ln, ker=\nnel panic\n";
    // "danube" appears only in the HTML twin, so finding it would mean the HTML was searched.
    const std::string plainTwin =
        part("text/plain; charset=utf-8", "quoted-printable", "the kernel panic again\n");
    const std::string htmlTwin =
        part("text/html; charset=utf-8", "quoted-printable",
             "<p style=3D\"color:red\">the <a href=3D\"x\">kernel</a> &amp; danube</p>\n");
    // Raw pieces of the encoding ("C3", "=fc", "CC", "R3LD", "YSBr") must never be found, and the
    // soft break in "ker=\n" does not split "kernel". A base64 line holding characters outside the
    // alphabet is matched as it stands. A key of several words matches only within fifty decoded
    // characters: kernel, 39 two-byte characters and panic make fifty and are found, while oops,
    // 40 and zyzzyva make 51. Each "=\n." adds one character because its soft break vanishes, so
    // 37 fit across the parts and 38 go one over.
    return {
        {"QP UTF-8",
         single("text/plain; charset=utf-8", "quoted-printable", kernelUtf8Qp),
         {{"gr\xC3\xBCsse", true},
          {"GR\xC3\x9C\xC3\x9F"
           "E K\xC3\x96LN",
           true},
          {"kernel panic", true},
          {"C3", false},
          {"ker", true},
          {"nel", true}}},
        {"base64 UTF-8",
         single("text/plain; charset=utf-8", "base64",
                "R3LDvMOfZSBhdXMgS8O2bG4sIGtlcm5lbCBwYW5pYwo=\n"),
         {{"k\xC3\xB6ln kernel", true}, {"R3LD", false}, {"straSSe", false}}},
        {"QP ISO-8859-1",
         single("text/plain; charset=iso-8859-1", "quoted-printable",
                "Gr=FC=DFe aus K=F6ln, kernel panic\n"),
         {{"gr\xC3\xBC\xC3\x9F"
           "e",
           true},
          {"=fc", false}}},
        {"base64 ISO-8859-1",
         single("text/plain; charset=ISO-8859-1", "base64",
                "R3L832UgYXVzIEv2bG4sIGtlcm5lbCBwYW5pYwo=\n"),
         {{"K\xC3\xB6ln kernel", true}, {"panic kernel", false}}},
        {"QP KOI8-R",
         single("text/plain; charset=koi8-r", "quoted-printable", "=CC=CF=D2=C5=CD ipsum\n"),
         {{"\xD0\x9B\xD0\x9E\xD0\xA0\xD0\x95\xD0\x9C ipsum", true}, {"CC", false}}},
        {"base64 KOI8-R",
         single("text/plain; charset=koi8-r", "base64", "zM/Sxc0gaXBzdW0K\n"),
         {{"\xD0\xBB\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBC", true}}},
        {"base64 Shift_JIS",
         single("text/plain; charset=Shift_JIS", "base64", "k/qWe4zqgsyDZYNMg1iDZwo=\n"),
         {{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", true},
          {"\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88", true},
          {"\xE3\x81\xA6", false}}},
        {"QP Shift_JIS",
         single("text/plain; charset=shift_jis", "quoted-printable",
                "=93=FA=96{=8C=EA=82=CC=83e=83L=83X=83g\n"),
         {{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", true}}},
        {"alternative: the plain twin is searched, never the HTML",
         multipart("alternative", {plainTwin, htmlTwin}),
         {{"kernel panic", true}, {"danube", false}, {"href", false}}},
        {"alternative without plain text: the HTML as drawn",
         multipart("alternative", {htmlTwin}),
         {{"kernel & danube", true}, {"href", false}, {"color", false}, {"amp", false}}},
        {"a message inside",
         multipart("mixed",
                   {plainTwin, "Content-Type: message/rfc822\n\n" +
                                   single("text/plain", "base64", "YSBrZXJuZWwgemVwaHlyCg==\n")}),
         {{"kernel zephyr", true}, {"YSBr", false}}},
        {"a boundary inside a base64 line",
         multipart("mixed", {part("text/plain", "base64", "YSBr--b1ZXJuZWwK\n"), plainTwin}),
         {{"kernel", true}, {"--b1", true}, {"again", true}}},
        {"a broken base64 tail",
         single("text/plain", "base64", "a2VybmVsIHBh\nbmljCg==\nYWJj!!\n"),
         {{"kernel panic", true}, {"YWJj!!", true}, {"abc", false}}},
        {"a key in a part's header",
         multipart("mixed", {"Content-Description: zyzzyva\n" + plainTwin}),
         {{"zyzzyva", false}, {"kernel", true}}},
        {"fifty characters of decoded text",
         single("text/plain; charset=utf-8", "quoted-printable",
                "kernel" + repeat("=C3=A9", 39) + "panic\n" + "oops" + repeat("=C3=A9", 40) +
                    "zyzzyva\n"),
         {{"kernel panic", true}, {"oops zyzzyva", false}}},
        {"fifty characters across a soft break and the parts",
         multipart("mixed",
                   {part("text/plain", "quoted-printable", "kernel" + repeat("=\n.", 37) + "\n"),
                    part("text/plain", "base64", "cGFuaWMK\n")}),
         {{"kernel panic", true}}},
        {"fifty characters plus one across the parts",
         multipart("mixed",
                   {part("text/plain", "quoted-printable", "kernel" + repeat("=\n.", 38) + "\n"),
                    part("text/plain", "base64", "cGFuaWMK\n")}),
         {{"kernel panic", false}}},
        {"folding beyond ASCII",
         single("text/plain; charset=utf-8", "base64", "U1RSQVNTRSBLZWx2aW4g4oSqCg==\n"),
         {{"stra\xC3\x9F"
           "e",
           true},
          {"kelvin k", true}}},
    };
}

// One message file of all the cases; each message searched with and without the scan.
struct MimeSearchTest : ScreenTest {
    // All cases share one file; each message's entry gives its offset and length in it.
    std::string path = dir + "/0000001.MSG";
    std::vector<TIndexEntry> entries;
    int fd = -1;
    // 128 KiB, more than the whole file, so a read at this capacity can hold every message at
    // once.
    std::vector<char> buffer = std::vector<char>(128 * 1024);

    // Call once per test. Offsets are the running size of the file, and the descriptor stays open
    // for every search until the destructor closes it.
    void write(const std::vector<Case>& all) {
        std::string file;
        for (const Case& c : all) {
            entries.push_back(makeEntry(static_cast<int64_t>(file.size()), c.message.size()));
            file += c.message;
        }
        writeFile(path, file);
        fd = ::open(path.c_str(), O_RDONLY);
    }
    ~MimeSearchTest() override {
        if (fd >= 0) ::close(fd);
    }
    std::pair<int16_t, int64_t> search(size_t i, const TBodySearch& body, TReadAhead& ahead) {
        // 12345 is preset so that a search which leaves matchPos alone shows as that value.
        entries[i].matchPos = 12345;
        body.matches(entries[i], fd, path, ahead);
        return {entries[i].matchCount, entries[i].matchPos};
    }
};

TEST_F(MimeSearchTest, FindsWhatTheWholeDecodeFinds) {
    const std::vector<Case> all = cases();
    write(all);
    for (size_t i = 0; i < all.size(); ++i) {
        for (const auto& [keys, found] : all[i].keys) {
            SCOPED_TRACE(std::string(all[i].name) + ": " + keys);
            const TSearchKeys parsed = parseKeys(keys);
            // Each search gets its own buffer, so neither method reads data the other has already
            // brought in.
            TReadAhead scanAhead{buffer.data(), buffer.size()};
            std::vector<char> wholeBuffer(buffer.size());
            TReadAhead wholeAhead{wholeBuffer.data(), wholeBuffer.size()};
            const auto scanned = search(i, TBodySearch(parsed, true), scanAhead);
            const auto whole = search(i, TBodySearch(parsed, false), wholeAhead);
            // The count and the stored place must both agree between the scan and the whole
            // decode.
            EXPECT_EQ(scanned, whole);
            EXPECT_EQ(scanned.first, found ? 1 : 0);
            // A hit in decoded text has no stored place.
            EXPECT_EQ(scanned.second, found ? -1 : 12345);
        }
    }
}

TEST_F(MimeSearchTest, AnyBufferAndOrderGiveTheSameAnswers) {
    // Buffers smaller than the messages, messages across a buffer's end, and messages already in
    // the buffer from an earlier read.
    const std::vector<Case> all = cases();
    write(all);
    // Both searches parse the same three-key string, so only the method differs.
    const TBodySearch whole(parseKeys("kernel panic;lorem;danube"), false);
    const TBodySearch scanned(parseKeys("kernel panic;lorem;danube"), true);
    std::vector<std::pair<int16_t, int64_t>> expected;
    // The whole decode's answers, with the full buffer and in file order, are what every other run
    // must reproduce.
    TReadAhead wholeAhead{buffer.data(), buffer.size()};
    for (size_t i = 0; i < all.size(); ++i)
        expected.push_back(search(i, whole, wholeAhead));
    std::vector<size_t> forward(all.size()), backward, leaping;
    for (size_t i = 0; i < forward.size(); ++i)
        forward[i] = i;
    backward.assign(forward.rbegin(), forward.rend());
    // i * 7 mod n visits every index when n shares no factor with 7. With the 18 cases here it
    // goes 0, 7, 14, 3, 10, and so on, jumping back and forth through the file.
    for (size_t i = 0; i < forward.size(); ++i)
        leaping.push_back(i * 7 % forward.size());
    // 80 bytes is smaller than any message here, so each message is read across several refills.
    // 4096 holds several messages, so later ones may already be in the buffer.
    for (size_t capacity : {80u, 200u, 333u, 1000u, 4096u})
        for (const auto* order : {&forward, &backward, &leaping}) {
            // A new read-ahead for each order starts empty over the same storage, using only the
            // first capacity bytes. It is kept across that order's searches.
            TReadAhead ahead{buffer.data(), capacity};
            for (size_t i : *order)
                EXPECT_EQ(search(i, scanned, ahead), expected[i])
                    << all[i].name << ", buffer " << capacity;
        }
}

} // namespace
