/*
 * Composes replies and new articles. A temporary reply file is made and closed, then filled with
 * quoted text for a reply. composeAndStore runs the editor on it, loads the edited text, runs the
 * news or mail header dialog over a record, and stores the entry in the reply packet. The
 * temporary file is removed unless storing failed after the user pressed OK.
 */
#include "replies/ComposeReply.h"

#include "frame/Commands.h"
#include "programs/RunEditor.h"
#include "replies/ReplyDialogs.h"
#include "replies/ReplyPacket.h"
#include "replies/ReplyPickLists.h"
#include "replies/ReplyRules.h"
#include "replies/ReplyTempFile.h"
#include "store/AreaList.h"
#include "store/MsgLines.h"
#include "store/SetupRecord.h"
#include "sys/TextCut.h"
#include "sys/WholeFile.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace {

void reportNoTempFile() {
    messageBox("Unable to create a temporary reply file", mfError | mfOKButton);
}

// Runs a header dialog over its record: 1 ended with OK (the record read back), 0 cancelled,
// -1 the dialog could not be made (reported by the application).
int runHeaderDialog(TApplication& app, TDialog* dialog, void* record) {
    // A null result means validView refused the dialog; validView has already reported it.
    auto* d = static_cast<TDialog*>(app.validView(dialog));
    if (!d) return -1;
    d->setData(record);
    const uint16_t code = TProgram::deskTop->execView(d);
    // The record is read back only when the dialog was not cancelled, so a cancel leaves the
    // prepared fields.
    if (code != cmCancel) d->getData(record);
    destroy(d);
    return code != cmCancel ? 1 : 0;
}

// The header dialog and the entry. 1 stored, 0 dropped by the user, -1 not stored otherwise.
int askAndStore(TApplication& app, const std::string& newsgroups, const std::string& tempPath,
                const std::string& subject, const std::string& references, const std::string& to,
                int kind, long lines, const std::string& inReplyTo) {
    // Kind 0 is news; any other kind takes the mail dialog and R1.
    if (kind == 0) {
        // The record starts zeroed, then the prepared Newsgroups and Subject are put in.
        NewsReplyRecord record{};
        setField(record.newsgroups, newsgroups);
        setField(record.subject, subject);
        const int shown = runHeaderDialog(app, makeNewsHeaderDialog(groupPickList), &record);
        // 0 (cancel) and -1 (no dialog) are passed on unchanged; only 1 reaches storing.
        if (shown != 1) return shown;
        return storeNewsReply(record, tempPath, lines, references) ? 1 : -1;
    }
    MailReplyRecord record{};
    setField(record.to, to);
    setField(record.subject, subject);
    const int shown = runHeaderDialog(app, makeMailHeaderDialog(addressPickList), &record);
    if (shown != 1) return shown;
    return storeMailReply(record, tempPath, lines, inReplyTo, references) ? 1 : -1;
}

TApplication* application() {
    // Null when the running program is not a TApplication; the callers then do nothing.
    return dynamic_cast<TApplication*>(TProgram::application);
}

} // namespace

void composeAndStore(TApplication& app, const std::string& newsgroups, const std::string& tempPath,
                     const std::string& subject, const std::string& references,
                     const std::string& to, int kind, const std::string& inReplyTo) {
    EditedText text;
    // An empty file is what the user found and left: nothing was written.
    if (runEditor(app, tempPath) && loadEditedText(tempPath, text) && !text.text.empty()) {
        // Only -1 keeps the temporary file and returns early. A cancel (0) and a stored entry (1)
        // both fall through to the removal.
        if (askAndStore(app, newsgroups, tempPath, subject, references, to, kind, text.lines,
                        inReplyTo) == -1) {
            messageBox(mfInformation | mfOKButton,
                       "The message was not stored\nYour text is kept in\n%s", tempPath.c_str());
            return;
        }
    }
    // Also reached when the editor failed, the text could not be loaded, or the saved text was
    // empty.
    removeReplyTempFile(tempPath);
}

void newNewsMessage(TApplication& app, std::string_view chooserLine) {
    // Cut to 255 bytes without splitting a UTF-8 character, then the name taken from index 6.
    // Example: "   12 comp.lang.c" gives "comp.lang.c". A line of 6 bytes or fewer gives an empty
    // Newsgroups.
    const std::string line = cutText(chooserLine, 255);
    const std::string name = line.size() > 6 ? line.substr(6) : std::string();
    std::string tempPath;
    int fd = createReplyTempFile(tempPath);
    if (fd < 0) {
        reportNoTempFile();
        return;
    }
    ::close(fd);
    // A new article carries no subject, no References and no To.
    composeAndStore(app, name, tempPath, "", "", "", 0);
}

void enterNewMessage(const TAreaEntry& area) {
    // Does nothing when no TApplication is running.
    if (TApplication* app = application()) newNewsMessage(*app, area.title);
}

void replyToMessage(TMsgLines& message, bool mailArea) {
    TApplication* app = application();
    if (!app || !TProgram::deskTop) return;

    auto* options = static_cast<TDialog*>(app->validView(makeReplyOptionsDialog()));
    if (!options) return;
    // The reply type is a 16-bit radio value, low byte first: 1 presets Mail, 0 presets News.
    uint8_t kindData[2] = {static_cast<uint8_t>(mailArea ? 1 : 0), 0};
    options->setData(kindData);
    const uint16_t code = TProgram::deskTop->execView(options);
    if (code != cmCancel) options->getData(kindData);
    destroy(options);
    if (code == cmCancel) return;
    // Any value other than 1 counts as news.
    const int kind = (kindData[0] | (kindData[1] << 8)) == 1 ? 1 : 0;
    // cmYes comes from Quote Message; cmNo from Don't Quote.
    const bool quote = code == cmYes;

    const AnsweredHeaders headers = answeredHeaders(message);
    std::string to, newsgroups, inReplyTo;
    // Mail and news alike carry the chain, so that the answer stays in its thread.
    const std::string references = replyReferences(message.references, headers.messageId);
    if (kind == 1) {
        // A Reply-To header wins and is cut to 80 bytes; otherwise the sender's text is used as it
        // stands.
        to = headers.replyTo.empty() ? message.fromText : cutText(headers.replyTo, 80);
        inReplyTo = headers.messageId;
    } else {
        // A Followup-To header overrides Newsgroups.
        newsgroups = headers.followupTo.empty() ? headers.newsgroups : headers.followupTo;
        // Mail delivered into a news area names no newsgroup: the area it is read in is the
        // one the user answers in.
        if (newsgroups.empty()) newsgroups = cutText(areaOfTitle(message.title), 255);
    }

    std::string tempPath;
    int fd = createReplyTempFile(tempPath);
    if (fd < 0) {
        reportNoTempFile();
        return;
    }
    bool written = true;
    // Without quoting, the temporary file stays empty, and an unchanged empty file is later
    // dropped.
    if (quote) {
        const MessageOptions& o = setup.options;
        const std::string format =
            kind == 1 ? fieldText(o.mailQuoteFormat) : fieldText(o.newsQuoteFormat);
        const std::string from = message.entry ? message.entry->from.str() : std::string();
        const std::string text =
            quotedText(message, expandQuoteFormat(format, message, headers.messageId),
                       quotePrefix(from, fieldText(o.quoteChars), o.quoteInitials == 1));
        written = writeAll(fd, text);
    }
    // A failed close counts as a failed write, since the text may not have reached the file.
    if (::close(fd) != 0) written = false;
    if (!written) {
        // The file is removed before the report, so no partly written quote is left.
        removeReplyTempFile(tempPath);
        reportNoTempFile();
        return;
    }

    // A message without an index entry gives the subject made from an empty one.
    const std::string subject = replySubject(message.entry ? message.entry->subject : "");
    composeAndStore(*app, newsgroups, tempPath, subject, references, to, kind, inReplyTo);
}
