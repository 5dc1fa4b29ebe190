/*
 * Checks the reply helpers table by table: subject prefixing, References chains, sender address
 * and quote prefix. It then checks header lookup, quote-line format codes and quoted text on a
 * message that the Rules fixture loads into TMsgLines.
 */
#include "tests/replies/ReplyFixture.h"

#include "replies/ReplyRules.h"

using namespace replytest;

namespace {

// entry is declared before message so it is destroyed after it, since message is built with
// entry's raw pointer.
struct Rules : ReplyTest {
    std::unique_ptr<TIndexEntry> entry;
    std::unique_ptr<TMsgLines> message;

    // Loads 'text' as the message being read (a binary area of one message).
    TMsgLines& read(const std::string& text, const std::string& from = "Ann <ann@example.com>",
                    const std::string& title = "Newsgroup: comp.misc") {
        // The index entry is given the text's length as its size, and the file holds that text
        // through entryBytes.
        readingtest::writeFile(dir + "/0000001.MSG", entryBytes(text));
        entry = std::make_unique<TIndexEntry>(4, "", "Hello", from, "Tue, 05 Jul 1994 10:00:00 GMT",
                                              std::to_string(text.size()), "1");
        message = std::make_unique<TMsgLines>(dir + "/0000001.MSG", 50, 100, entry.get(), title);
        message->load();
        return *message;
    }
};

TEST(ReplySubject, ReOnlyAtTheStartIsKept) {
    struct Case {
        std::string subject, reply;
    };
    // Re: is recognised in any case and without its blank. After other prefixes it counts only
    // while it ends by the sixth character. Replies are cut to 80 characters, so 90 letters become
    // Re: plus 76.
    const Case cases[] = {
        {"Hello", "Re: Hello"},
        {"Re: Hello", "Re: Hello"},
        {"RE:Hello", "RE:Hello"},
        {"Fwd: Re: x", "Re: Fwd: Re: x"},
        {"AW:Re: x", "AW:Re: x"},       // "Re:" ends on the sixth character
        {"AW: re: x", "Re: AW: re: x"}, // and here on the seventh
        {"", "Re: "},
        {std::string(90, 's'), "Re: " + std::string(76, 's')},
        {"Re: " + std::string(90, 's'), "Re: " + std::string(76, 's')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replySubject(c.subject), c.reply) << c.subject;
}

TEST(ReplyReferences, TheChainEndsInTheAnsweredIdAndLosesBrokenOrExcessIds) {
    const std::string id = "<new@x>";
    // Each ID is 18 characters and each later one adds 19 with its blank, so the loop stops at 58
    // IDs and 1101 characters.
    const std::string longChain = [] {
        std::string s;
        for (int i = 0; s.size() < 1100; ++i)
            s += (s.empty() ? "" : " ") + std::string("<") + std::to_string(1000 + i) +
                 "@example.com>";
        return s;
    }();
    struct Case {
        const char* name;
        std::string references, messageId, result;
    };
    const Case cases[] = {
        {"no Message-ID: the References as they are", "<a@b> <c@d", "", "<a@b> <c@d"},
        {"no References: the ID alone, without a blank", "", id, id},
        {"a chain gets the ID", "<a@b> <c@d>", id, "<a@b> <c@d> " + id},
        {"a broken last ID is dropped", "<a@b> <c@d> <e@f", id, "<a@b> <c@d> " + id},
        {"a single broken ID leaves the ID alone", "<a@b", id, id},
        {"a trailing blank is dropped with nothing else", "<a@b> ", id, "<a@b> " + id},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyReferences(c.references, c.messageId), c.result) << c.name;

    // The cut chain must fit in 1023 characters, end in a blank and the new ID, keep whole IDs
    // from the start, and stay within 20 characters of the limit.
    const std::string cut = replyReferences(longChain, id);
    EXPECT_LE(cut.size(), 1023u);
    EXPECT_EQ(cut.substr(cut.size() - id.size() - 1), " " + id);
    const std::string kept = cut.substr(0, cut.size() - id.size() - 1);
    EXPECT_EQ(longChain.substr(0, kept.size() + 1), kept + " ") << "whole IDs from the start";
    EXPECT_GT(kept.size() + id.size() + 20, 1022u) << "no more cut than needed";
}

TEST(MailAddress, TheAddressPartOfAFromValue) {
    struct Case {
        std::string from, address;
    };
    // A trailing comment in parentheses is cut, and any name before it stays; without one, only
    // the angle-bracketed part is taken.
    const Case cases[] = {
        {"js@example.com (John Smith)", "js@example.com"},
        {" js@example.com (John Smith)", "js@example.com"},
        {"John Smith <js@example.com>", "<js@example.com>"},
        {"js@example.com", "js@example.com"},
        {"John <js@x> (x)", "John <js@x>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailAddress(c.from), c.address) << c.from;
}

TEST(QuotePrefix, InitialsAndQuotingCharacters) {
    struct Case {
        std::string from, chars;
        bool initials;
        std::string prefix;
    };
    // Initials come from the first two words of the decoded name, so John Quincy Smith gives JQ.
    // An underscore among the quoting characters becomes a blank, and no characters give an empty
    // prefix.
    const Case cases[] = {
        {"John Smith <js@x>", ">", false, ">"},
        {"John Smith <js@x>", ">", true, "JS>"},
        {"js@x (John Smith)", "_>", false, " >"},
        {"js@x (John Quincy Smith)", ">>", true, "JQ>>"},
        {"cher@x (Cher)", ">", true, "C>"},
        {"=?ISO-8859-1?Q?=C9mile_Zola?= <ez@x>", ">", true, "\xC3\x89Z>"},
        {"js@x", "", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotePrefix(c.from, c.chars, c.initials), c.prefix) << c.from;
}

TEST_F(Rules, HeaderValuesComeFromTheHeaderOnlyAndTheLastLineWins) {
    // Repeated Reply-To resolves to the last line. The lower-case message-id line does not replace
    // Message-ID, and lines after the blank line are ignored.
    TMsgLines& m = read("Newsgroups: comp.a,comp.b\nMessage-ID: <1@a>\nFollowup-To: comp.b\n"
                        "Reply-To: first@x\nReply-To: second@x\nmessage-id: <lower@a>\n\n"
                        "Message-ID: <body@a>\nReply-To: body@x\n");
    const AnsweredHeaders h = answeredHeaders(m);
    EXPECT_EQ(h.messageId, "<1@a>");
    EXPECT_EQ(h.followupTo, "comp.b");
    EXPECT_EQ(h.replyTo, "second@x");
    EXPECT_EQ(h.newsgroups, "comp.a,comp.b");
}

TEST_F(Rules, QuoteFormatCodes) {
    TMsgLines& m = read("Subject: Hello\n\nbody\n", "=?ISO-8859-1?Q?Herv=E9?= <hl@x>");
    struct Case {
        std::string format, line;
    };
    // %% gives one percent, unknown codes and a final % stay as written, and only the first three
    // %N are expanded.
    const Case cases[] = {
        {"In %M, %F wrote:", "In <1@a>, Herv\xC3\xA9 <hl@x> wrote:"},
        {"On %D in %G you wrote:",
         "On Tue, 05 Jul 1994 10:00:00 GMT in Newsgroup: comp.misc you wrote:"},
        {"%n (%a) said", "Herv\xC3\xA9 (<hl@x>) said"},
        {"100%% sure, %x and 50%", "100% sure, %x and 50%"},
        {"%N %N %N %N", "Herv\xC3\xA9 Herv\xC3\xA9 Herv\xC3\xA9 %N"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandQuoteFormat(c.format, m, "<1@a>"), c.line) << c.format;
}

TEST_F(Rules, QuotedTextMarksBodyLinesAndLeavesBlankOnesAlone) {
    TMsgLines& m =
        read("From: x\nSubject: s\n\nfirst\n\n  \t\nlast " + std::string(300, 'y') + "\n");
    // Blank and whitespace-only lines get no prefix. The long line wraps at 256 characters: JS>,
    // then last and a blank, then 248 letters; JS> and the remaining 50 follow on the next line.
    const std::string q = quotedText(m, "Header:", "JS>");
    EXPECT_EQ(q, "Header:\nJS>first\n\n  \t\nJS>last " + std::string(248, 'y') + "\nJS>" +
                     std::string(50, 'y') + "\n");
}

} // namespace
