/*
 * Checks what is done to a message before it goes out: Message-IDs derived from an archive name
 * and the entry's bytes, the header lines added, and the header helpers. It also checks how SMTP
 * replies and sendmail exit statuses are classed, and the sendmail command line.
 */
#include "sync/OutgoingMessage.h"
#include "sync/MailSend.h"

#include <gtest/gtest.h>

namespace {

// An ID is '<', 32 characters, then "@example.org>", 46 bytes in all. It rests only on the archive
// name and the bytes, so reading the same archive again gives the same IDs; a byte-equal entry
// seen again gets ".2" before the '@'.
TEST(OutgoingMessageTest, AnEntryWithoutAnIdIsKnownByItsArchiveAndItsBytes) {
    const std::string a = "Newsgroups: g\nSubject: s\n\nbody\n";
    const std::string b = "Newsgroups: g\nSubject: s\n\nbody!\n";
    MessageIds first("example.org", "archive 1"), again("example.org", "archive 1");
    std::string idA = first.next(a);
    EXPECT_TRUE(idA.size() == 32 + 2 + 12 && idA.front() == '<' &&
                idA.substr(33) == "@example.org>")
        << idA;
    std::string idA2 = first.next(a);
    EXPECT_EQ(idA2, idA.substr(0, 33) + ".2@example.org>"); // a byte-equal second entry
    EXPECT_NE(first.next(b), idA);
    // The same archive read again (a send cut short): the same IDs in the same order.
    EXPECT_EQ(again.next(a), idA);
    EXPECT_EQ(again.next(a), idA2);
    // The same text in another archive is another message.
    MessageIds later("example.org", "archive 2");
    EXPECT_NE(later.next(a), idA);
    // Stamp and bytes do not run into each other.
    EXPECT_NE(MessageIds("h", "ab").next("c"), MessageIds("h", "a").next("bc"));
}

// An ID already in the header is used in place of a derived one, whatever the archive. The field
// name matches in any case, and the blanks before the '<' are dropped.
TEST(OutgoingMessageTest, AnEntryWithItsOwnIdKeepsItInAnyArchive) {
    const std::string own = "Message-ID:  <mine@host>\nSubject: s\n\nx\n";
    EXPECT_EQ(MessageIds("example.org", "archive 1").next(own), "<mine@host>");
    EXPECT_EQ(MessageIds("example.org", "archive 2").next(own), "<mine@host>");
    EXPECT_EQ(MessageIds("example.org", "x").next("message-id: <low@host>\n\nx\n"), "<low@host>");
}

// A missing From, Date, Message-ID and User-Agent are appended after the existing lines in that
// order, and a non-ASCII header value becomes an RFC 2047 base64 word. An 8-bit body adds
// MIME-Version, Content-Type and Content-Transfer-Encoding, but only those that are absent; an
// entry with no blank line gets one.
TEST(OutgoingMessageTest, TheHeaderGetsWhatItLacks) {
    const HeaderAdditions add{"Kay <kay@example.org>", "<id@example.org>", "Sun, 1 Jan 2026",
                              "ua/1"};
    struct Case {
        const char* what;
        std::string entry;
        std::string want;
    } cases[] = {
        {"plain", "To: a@x\nSubject: s\n\nbody\n",
         "To: a@x\nSubject: s\nFrom: Kay <kay@example.org>\nDate: Sun, 1 Jan 2026\n"
         "Message-ID: <id@example.org>\nUser-Agent: ua/1\n\nbody\n"},
        {"its own From and Date kept", "from: Me <me@x>\nDATE: today\n\nbody\n",
         "from: Me <me@x>\nDATE: today\nMessage-ID: <id@example.org>\nUser-Agent: ua/1\n\nbody\n"},
        {"8-bit body and header", "Subject: Gr\xc3\xbc\xc3\x9f\n\nSch\xc3\xb6n\n",
         "Subject: =?UTF-8?b?R3LDvMOf?=\nFrom: Kay <kay@example.org>\nDate: Sun, 1 Jan 2026\n"
         "Message-ID: <id@example.org>\nUser-Agent: ua/1\nMIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n"
         "Sch\xc3\xb6n\n"},
        {"8-bit with its own MIME lines",
         "Content-Type: text/plain; charset=ISO-8859-1\nMIME-Version: 1.0\nFrom: a@x\nDate: d\n"
         "User-Agent: u\nMessage-ID: <m@x>\n\n\xe9\n",
         "Content-Type: text/plain; charset=ISO-8859-1\nMIME-Version: 1.0\nFrom: a@x\nDate: d\n"
         "User-Agent: u\nMessage-ID: <m@x>\nContent-Transfer-Encoding: 8bit\n\n\xe9\n"},
        {"no body", "Subject: s",
         "Subject: s\nFrom: Kay <kay@example.org>\nDate: Sun, 1 Jan 2026\n"
         "Message-ID: <id@example.org>\nUser-Agent: ua/1\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completeMessage(c.entry, add), c.want) << c.what;
}

// Field names match in any case, also with blanks or a tab before the colon. A continuation is
// joined by dropping its newline, so "a@x,\n b@y" reads "a@x, b@y". withoutField drops every Bcc
// line with its continuations but leaves the body alone.
TEST(OutgoingMessageTest, FieldsAreFoundAndBccTakenOutWithItsContinuation) {
    const std::string m = "To: a@x,\n b@y\nbcc: hidden@z,\n\tother@z\nSubject: s\n"
                          "Bcc : second@z\nBCC\t: third@z\n\nBcc: body\n";
    EXPECT_EQ(headerField(m, "TO"), "a@x, b@y");
    EXPECT_EQ(headerField(m, "Cc"), std::nullopt);
    EXPECT_EQ(headerFieldValues(m, "Bcc"),
              (std::vector<std::string>{"hidden@z,\tother@z", "second@z", "third@z"}));
    EXPECT_EQ(withoutField(m, "Bcc"), "To: a@x,\n b@y\nSubject: s\n\nBcc: body\n");
    EXPECT_EQ(messageBody(m), "Bcc: body\n");
    // The domain is what follows the '@', also inside angle brackets.
    EXPECT_EQ(addressDomain("Kay User <kay@mail.example.org>"), "mail.example.org");
    EXPECT_EQ(addressDomain("kay@example.org"), "example.org");
}

// Only 5xx SMTP replies count as failing for good; 250, 0 and 600 count as for now.
TEST(OutgoingMessageTest, FailuresAreClassedForGoodOrForNow) {
    struct Case {
        int code;
        Delivery smtp;
    } smtp[] = {{550, Delivery::refused}, {554, Delivery::refused}, {599, Delivery::refused},
                {451, Delivery::later},   {421, Delivery::later},   {250, Delivery::later},
                {0, Delivery::later},     {600, Delivery::later}};
    for (const Case& c : smtp)
        EXPECT_EQ(smtpOutcome(c.code), c.smtp) << c.code;
    // sysexits: software, data and address faults are for good; system, I/O and "try later"
    // faults and a program killed by a signal are for now.
    struct Exit {
        int status;
        Delivery outcome;
    } exits[] = {{1, Delivery::refused},  {65, Delivery::refused}, {67, Delivery::refused},
                 {70, Delivery::refused}, {71, Delivery::later},   {74, Delivery::later},
                 {75, Delivery::later},   {78, Delivery::refused}, {137, Delivery::later}};
    for (const Exit& e : exits)
        EXPECT_EQ(sendmailOutcome(e.status), e.outcome) << e.status;
}

// The command string is split on blanks, and a double blank gives no empty word. "-i" and "--"
// come after the command's own options, so an address such as "-oi@y" is not read as an option.
TEST(OutgoingMessageTest, SendmailIsGivenTheAddressesAfterTheEndOfItsOptions) {
    EXPECT_EQ(sendmailArguments("/usr/sbin/sendmail  -oem", {"a@x", "-oi@y"}),
              (std::vector<std::string>{"/usr/sbin/sendmail", "-oem", "-i", "--", "a@x", "-oi@y"}));
}

} // namespace
