// The copies of sent mail for the IMAP folder named by sent-folder. Each mail is written to the
// directory "sent-copies" beside the setup before it leaves, as a draft; once its Message-ID is
// in the journal the draft becomes a copy that waits for the folder, and it is removed only after
// the server stored it. A send killed at any moment thus neither loses the copy of a mail the
// journal holds nor keeps one of a mail that did not leave (and will leave again). The file
// names are the moment of sending, so the copies go to the folder in the order they were sent.
#pragma once

#include "sync/Credentials.h"
#include "sync/Progress.h"
#include "sync/SyncConfig.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A folder name as the user sees it (UTF-8) in IMAP's modified UTF-7 ("Entwürfe" is
// "Entw&APw-rfe", "A&B" is "A&-B"); nullopt when it is no well-formed UTF-8 or holds a control
// character.
std::optional<std::string> imapFolderName(std::string_view utf8);

std::string sentCopiesDirectory(const std::string& stateDir);

// Writes the draft of a mail about to leave (the message as sent, Bcc included). True with
// 'draft' set to its path; false with 'error' set, and nothing written.
bool writeSentDraft(const std::string& stateDir, const std::string& message, std::string& draft,
                    std::string& error);
// The mail was accepted and its ID is in the journal: the draft waits for the folder.
bool keepSentDraft(const std::string& draft, std::string& error);
// The mail did not leave.
void dropSentDraft(const std::string& draft);
// What a killed send left, settled before anything is sent (a mail sent again brings a draft of
// its own): drafts whose Message-ID the journal 'sent.journal' of the state directory holds are
// kept, the others (and half-written files) removed. False with 'error' set when the journal
// cannot be read; the drafts are then left as they are.
bool settleSentDrafts(const std::string& stateDir, std::string& error);
// The paths of the copies waiting, oldest first.
std::vector<std::string> waitingSentCopies(const std::string& stateDir);

// Appends every waiting copy to the folder (\Seen, its date the moment of sending), over a
// connection made and logged in as fetch makes it, creating the folder when the server says it
// is not there. Reports what failed; the copies not stored wait. The number still waiting.
size_t storeSentCopies(const MailConfig& config, const Login& login, const std::string& stateDir,
                       Progress& progress);
