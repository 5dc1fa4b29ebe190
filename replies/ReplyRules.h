// What a reply takes from the message it answers: header values, its subject, its References
// chain, the quote prefix, the quote header line and the quoted text.
#pragma once

#include <string>
#include <string_view>

class TMsgLines;

// Header values of the answered message, from its header only (up to the first empty line). A
// line counts when it begins exactly with the name; later lines replace earlier ones.
struct AnsweredHeaders {
    std::string messageId;
    std::string followupTo;
    std::string replyTo;
    std::string newsgroups; // at most 255 bytes
};
AnsweredHeaders answeredHeaders(const TMsgLines& message);

// The area a message is read in, from its window's title ("Newsgroup: " and the area's name):
// the text after the title's first ": ".
std::string areaOfTitle(std::string_view title);

// The subject of a reply: kept (cut to 80 bytes) when "re:" in any case lies within its first
// six characters, else "Re: " and the subject cut to 76 bytes.
std::string replySubject(std::string_view subject);

// The References value of a news reply: without a Message-ID the answered message's References
// as they are; with one, the chain cut at whole IDs so that it and the ID take at most 1022
// bytes, then the ID.
std::string replyReferences(std::string_view references, std::string_view messageId);

// The address part of a From value: "addr (Name)" gives addr, "Name <addr>" gives <addr>,
// anything else itself.
std::string mailAddress(std::string_view from);

// The writer's name as the user reads it: the name part of the From value, encoded words
// decoded, without blanks around it.
std::string authorName(std::string_view from);

// The prefix of every quoted line: the initials of the writer's name when asked for, then each
// quoting character, '_' standing for a blank.
std::string quotePrefix(std::string_view from, std::string_view quoteChars, bool initials);

// The quote header line: the format with up to three codes (%A address, %D date, %F whole From,
// %G window title, %M Message-ID, %N name; either letter case) replaced, "%%" giving "%".
// Further codes and a '%' before any other character stay as written.
std::string expandQuoteFormat(std::string_view format, const TMsgLines& message,
                              std::string_view messageId);

// The reply file's text when quoting: the quote header line, then every line of the body with
// the prefix, cut to 256 bytes; a line of only blanks, tabs, CRs and Ctrl-Zs is written as it
// stands. A line longer than 255 bytes (a decoded one) is quoted as several, broken after a
// blank where it can be. Every line ends in a line feed.
std::string quotedText(const TMsgLines& message, std::string_view headerLine,
                       std::string_view prefix);
