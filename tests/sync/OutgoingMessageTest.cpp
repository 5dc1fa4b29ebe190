#include "sync/OutgoingMessage.h"
#include "sync/MailSend.h"

#include <gtest/gtest.h>

namespace {

TEST(OutgoingMessageTest, AnEntryKeepsOneIdentityWhereverItIsPacked) {
    const std::string a = "Newsgroups: g\nSubject: s\n\nbody\n";
    const std::string b = "Newsgroups: g\nSubject: s\n\nbody!\n";
    MessageIds first("example.org"), again("example.org");
    std::string idA = first.next(a);
    EXPECT_TRUE(idA.size() == 32 + 2 + 12 && idA.front() == '<' &&
                idA.substr(33) == "@example.org>")
        << idA;
    std::string idA2 = first.next(a);
    EXPECT_EQ(idA2, idA.substr(0, 33) + ".2@example.org>"); // a byte-equal second entry
    EXPECT_NE(first.next(b), idA);
    // Packed again into another archive: the same IDs in the same order.
    EXPECT_EQ(again.next(a), idA);
    EXPECT_EQ(again.next(a), idA2);
    // An entry with an ID of its own keeps it.
    EXPECT_EQ(again.next("Message-ID:  <mine@host>\nSubject: s\n\nx\n"), "<mine@host>");
}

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

TEST(OutgoingMessageTest, FieldsAreFoundAndBccTakenOutWithItsContinuation) {
    const std::string m = "To: a@x,\n b@y\nbcc: hidden@z,\n\tother@z\nSubject: s\n\nBcc: body\n";
    EXPECT_EQ(headerField(m, "TO"), "a@x, b@y");
    EXPECT_EQ(headerField(m, "Cc"), std::nullopt);
    EXPECT_EQ(withoutField(m, "Bcc"), "To: a@x,\n b@y\nSubject: s\n\nBcc: body\n");
    EXPECT_EQ(messageBody(m), "Bcc: body\n");
    EXPECT_EQ(addressDomain("Kay User <kay@mail.example.org>"), "mail.example.org");
    EXPECT_EQ(addressDomain("kay@example.org"), "example.org");
}

TEST(OutgoingMessageTest, SendmailIsGivenTheAddressesAfterTheEndOfItsOptions) {
    EXPECT_EQ(sendmailArguments("/usr/sbin/sendmail  -oem", {"a@x", "-oi@y"}),
              (std::vector<std::string>{"/usr/sbin/sendmail", "-oem", "-i", "--", "a@x", "-oi@y"}));
}

} // namespace
