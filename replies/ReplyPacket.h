// The reply packet in the work directory: the reply list REPLIES and the message files R0.MSG
// (news), R1.MSG (mail) and R2.MSG (orders for uqwk). Each stored message is appended as one
// entry, a 4-byte big-endian length and the message, and is either there whole or not at all.
#pragma once

#include "replies/ReplyRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

// One entry on its way into a message file. The message is built here in memory; the file is
// only written when the entry is appended, with its length already in place.
class ReplyEntry {
  public:
    ReplyEntry() = default;
    ~ReplyEntry();
    ReplyEntry(const ReplyEntry&) = delete;
    ReplyEntry& operator=(const ReplyEntry&) = delete;

    std::string path;      // the message file
    std::string message;   // header lines, the empty line, the body
    int fd = -1;           // the message file, open while the entry is built
    bool eightBit = false; // a header field held a byte above 127
};

// The line of REPLIES for a kind: 0 news, 1 mail, 2 commands.
std::string_view replyListLine(int kind);

// Makes sure REPLIES lists the prefix ("R0", "R1" or "R2") with the kind's line, and opens the
// message file. False after an error box ("Unable to create %s\n%s").
bool openReplyFile(const char* prefix, int kind, ReplyEntry& entry);

// Ends the header with "Message-ID: ..." (replyMessageId), "Lines: N" (and the MIME lines of a
// UTF-8 text when the entry, its text or signature holds a byte above 127) and the empty line, adds
// the edited text and the signature, and appends the entry. False when nothing was stored
// (reported).
bool finishReplyEntry(ReplyEntry& entry, const std::string& textPath, long lineCount);

// Appends the entry's length and message to its file with one write, then syncs. When anything
// fails the file is cut back to where it ended, so no part of the entry stays (reported as
// "Unable to write to %s\n%s"). Sets repliesChanged when the entry was stored.
bool appendReplyEntry(ReplyEntry& entry);

// Where the last whole entry of a message file ends. A tail that is no whole entry (an append
// cut short by a crash) lies beyond it.
int64_t wholeEntriesEnd(int fd);

// The header lines of a news or mail entry, up to and not including "Lines:"; text and address
// fields with bytes above 127 as encoded words.
std::string newsHeader(const NewsReplyRecord& record, std::string_view references);
// A mail reply also names the message it answers: In-Reply-To (its Message-ID) and References
// (its chain ending in that ID), each left out when empty.
std::string mailHeader(const MailReplyRecord& record, std::string_view inReplyTo = {},
                       std::string_view references = {});

// Appends a news or mail message to R0.MSG or R1.MSG. True when it was stored.
bool storeNewsReply(const NewsReplyRecord& record, const std::string& textPath, long lineCount,
                    std::string_view references);
bool storeMailReply(const MailReplyRecord& record, const std::string& textPath, long lineCount,
                    std::string_view inReplyTo = {}, std::string_view references = {});

// The edited text as it goes into an entry: a final Ctrl-Z dropped, CR LF turned into LF.
struct EditedText {
    std::string text;
    long lines = 0; // lines counted in pieces of 256 bytes, so a longer line counts once a piece
};
// Reads and cleans the edited text; false with errno set when the file cannot be read. The file
// itself is left as it is.
bool loadEditedText(const std::string& path, EditedText& out);
// The cleaning of loadEditedText on bytes.
EditedText cleanEditedText(std::string bytes);

// The signature file KELVARA.SIG of the work directory: normalised on disk (CR LF to LF, a final
// Ctrl-Z removed, through a whole-file rewrite) and returned; empty when there is none.
std::string signatureText();

// The Message-ID each news, mail and order entry gets when it is written, so that it keeps one
// identity however often it is packed, and the same text written again is another message. Tests
// put a fixed one in its place.
extern std::string (*replyMessageId)();

// Set when the reply packet changed since it was last packed into the reply archive.
extern bool repliesChanged;
