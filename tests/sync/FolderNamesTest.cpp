// IMAP folder names: the modified UTF-7 the server speaks against the UTF-8 the user writes, and
// the 'folders' line of the setup.
#include "sync/ImapFolderName.h"
#include "sync/SyncConfig.h"

#include <gtest/gtest.h>

TEST(FolderNamesTest, EncodesAndDecodesModifiedUtf7) {
    const std::pair<std::string, std::string> cases[] = {
        {"INBOX", "INBOX"},
        {"Lists/kelvara", "Lists/kelvara"},
        {"Doe, Jo", "Doe, Jo"},
        {"", ""},
        {"Entw\xc3\xbcrfe", "Entw&APw-rfe"},
        {"R&D", "R&-D"},
        // Every run ends before printable ASCII; '&' between two runs is "&-".
        {"\xc3\xa4&\xc3\xb6", "&AOQ-&-&APY-"},
        // RFC 3501's own example: ',' stands for base64's '/'.
        {"~peter/mail/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/\xe5\x8f\xb0\xe5\x8c\x97",
         "~peter/mail/&ZeVnLIqe-/&U,BTFw-"},
        {"\xd0\xa7\xd0\xb5\xd1\x80\xd0\xbd\xd0\xbe\xd0\xb2\xd0\xb8\xd0\xba\xd0\xb8",
         "&BCcENQRABD0EPgQyBDgEOgQ4-"},
        // Past U+FFFF: a surrogate pair.
        {"\xf0\x9f\x93\xac Post", "&2D3c7A- Post"},
        // A control character is no printable ASCII: it is encoded.
        {"Tab\there", "Tab&AAk-here"},
    };
    for (const auto& [user, server] : cases) {
        EXPECT_EQ(encodeFolderName(user), server) << user;
        EXPECT_EQ(decodeFolderName(server), user) << server;
    }
}

TEST(FolderNamesTest, RefusesWhatIsNotWellFormed) {
    const std::string notModifiedUtf7[] = {
        "Entw&APw",        // the run is never closed
        "&AP!-",           // not a base64 character
        "&AP/-",           // base64's '/' is ',' here
        "&AGE-",           // 'a' encoded
        "&APx-",           // the bits that fill the last character are not zero
        "&APwA-",          // a whole character left over
        "&2D0-",           // a high surrogate alone
        "&2D0A5A-",        // a high surrogate before no low one
        "&3Ow-",           // a low surrogate alone
        "Entw\xc3\xbcrfe", // 8-bit bytes (a server that sends UTF-8)
        "Tab\there",       // a control byte
    };
    for (const std::string& name : notModifiedUtf7)
        EXPECT_EQ(decodeFolderName(name), std::nullopt) << name;
    const std::string notUtf8[] = {"\xff",     "Entw\xc3",     "\xc3(",
                                   "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"};
    for (const std::string& name : notUtf8)
        EXPECT_EQ(encodeFolderName(name), std::nullopt) << name;
}

TEST(FolderNamesTest, NamesForTheServerAndForTheUser) {
    const std::pair<std::string, std::string> toServer[] = {{"inbox", "INBOX"},
                                                            {"Inbox", "INBOX"},
                                                            {"INBOXES", "INBOXES"},
                                                            {"Entw\xc3\xbcrfe", "Entw&APw-rfe"}};
    for (const auto& [name, server] : toServer)
        EXPECT_EQ(serverFolderName(name), server) << name;
    const std::pair<std::string, std::string> shown[] = {
        {"Entw&APw-rfe", "Entw\xc3\xbcrfe"},
        // What is not modified UTF-7 is shown as it stands.
        {"Entw\xc3\xbcrfe", "Entw\xc3\xbcrfe"},
        {"R&D", "R&D"},
    };
    for (const auto& [server, user] : shown)
        EXPECT_EQ(shownFolderName(server), user) << server;
}

TEST(FolderNamesTest, ReadsTheFoldersLine) {
    struct Case {
        std::string line;
        std::vector<std::string> folders; // empty: refused
        std::string error;
    } cases[] = {
        {"folders = INBOX", {"INBOX"}, ""},
        {"folders = INBOX, Lists/kelvara ,", {"INBOX", "Lists/kelvara"}, ""},
        {"folders = INBOX,,Sent", {"INBOX", "Sent"}, ""},
        {"folders = Entw\xc3\xbcrfe, \"Doe, Jo\"", {"Entw\xc3\xbcrfe", "Doe, Jo"}, ""},
        {"folders = \"Entw\xc3\xbcrfe\"", {"Entw\xc3\xbcrfe"}, ""},
        {"folders = \"Doe, Jo\" , INBOX # both", {"Doe, Jo", "INBOX"}, ""},
        {"folders = \" a # b \", \"say \\\"hi\\\"\", \"back\\\\slash\"",
         {" a # b ", "say \"hi\"", "back\\slash"},
         ""},
        // Quotes inside a name that does not start with one are a part of it.
        {"folders = Re \"x\"", {"Re \"x\""}, ""},
        {"folders = R&D", {"R&D"}, ""},
        {"folders = ,", {}, "line 2: folders names no folder"},
        {"folders = \"\"", {}, "line 2: folders: an empty quoted name"},
        {"folders = \"Doe, Jo\" x, INBOX",
         {},
         "line 2: folders: a quoted name must be followed by a comma or nothing"},
        {"folders = \"Doe, Jo",
         {},
         "line 2: a double quote is not closed (inside quotes, \\\" is a quote)"},
        {"folders = INBOX, Sent, inbox", {}, "line 2: folders: inbox is named twice"},
        {"folders = Sent, \"Sent\"", {}, "line 2: folders: Sent is named twice"},
        {"folders = Entw\xfcrfe", {}, "line 2: folders: a name is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto config = parseSyncConfig("[mail]\n" + c.line + "\nserver = imap.example.org\n", error);
        if (c.folders.empty()) {
            EXPECT_FALSE(config) << c.line;
            EXPECT_EQ(error, c.error) << c.line;
        } else {
            ASSERT_TRUE(config) << c.line << ": " << error;
            EXPECT_EQ(config->mail.folders, c.folders) << c.line;
        }
    }
}
