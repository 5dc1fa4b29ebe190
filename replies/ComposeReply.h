// Writing a message: a reply to the message being read, a new article to an area, and the
// steps every message goes through (the editor, the header dialog, the reply packet).
#pragma once

#include <string>
#include <string_view>

class TApplication;
class TMsgLines;
struct TAreaEntry;

// The editor on the temporary file, then, when the user saved a text, the header dialog of the
// kind (0 news, 1 mail) filled with the prepared Newsgroups or To and Subject, then the entry in
// the reply packet with the References value (a mail reply also with In-Reply-To, the answered
// message's Message-ID, when it is given). The temporary file and its backup are
// deleted afterwards, except when storing failed: the user is then told where the text is kept
// ("The message was not stored\nYour text is kept in\n%s").
void composeAndStore(TApplication& app, const std::string& newsgroups, const std::string& tempPath,
                     const std::string& subject, const std::string& references,
                     const std::string& to, int kind, const std::string& inReplyTo = {});

// A new article to the area of a chooser line ("%5d %s": the name from its seventh character).
void newNewsMessage(TApplication& app, std::string_view chooserLine);

// The whole reply to a message being read: Reply Options (preset to Mail when the message is read
// in an area of mail, else to News), then the message composed and stored.
void replyToMessage(TMsgLines& message, bool mailArea = false);

// The area chooser's Enter Msg: a new message addressed to the area.
void enterNewMessage(const TAreaEntry& area);
