/*
 * Keeps sent mail as files in the sent-copies directory until an IMAP server stores them.
 * writeSentDraft writes a mail as a ".draft" before it leaves. Once the mail is accepted,
 * keepSentDraft renames it to ".mail"; if it did not leave, dropSentDraft removes it.
 * settleSentDrafts runs before a send and resolves drafts a killed run left, using their
 * Message-IDs and sent.journal. storeSentCopies later appends each ".mail" file, in name order, to
 * the configured folder and deletes it only once the server stored it. File names are zero-padded
 * timestamps, so sorting by name sorts by time.
 */
#include "sync/SentCopies.h"

#include "sync/ImapFolderName.h"
#include "sync/Interrupt.h"
#include "sync/MailFetch.h"
#include "sync/OutgoingMessage.h"
#include "sync/SendJournal.h"
#include "sync/StreamGuard.h"
#include "sys/AtomicFile.h"
#include "sys/DirectorySync.h"
#include "sys/WholeFile.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The suffix is a file's state: ".draft" until the mail is known to be accepted, ".mail" after.
constexpr const char* draftEnd = ".draft";
constexpr const char* copyEnd = ".mail";

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Names in 'dir' not starting with '.', sorted byte-wise; empty when the directory cannot be
// opened, such as before the first draft made it. Since the names are fixed-width stamps, this
// order is the order of writing.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') out.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// Turns each bare LF into CRLF and leaves CRLF pairs alone, as IMAP wants message lines ended by
// CRLF: "a\nb\r\n" becomes "a\r\nb\r\n". The reserve allows one added byte per 32.
std::string withCrlf(const std::string& message) {
    std::string out;
    out.reserve(message.size() + message.size() / 32);
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) out += '\r';
        out += message[i];
    }
    return out;
}

// The text libetpan kept from the server's last response, in parentheses for a fault message, or
// nothing when there is none.
std::string answerOf(mailimap* imap) {
    std::string text = imap && imap->imap_response ? imap->imap_response : "";
    return text.empty() ? "" : " (" + text + ")";
}

} // namespace

std::optional<std::string> imapFolderName(std::string_view utf8) {
    // Control characters (C0, DEL, C1) name no folder a user means.
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7f) return std::nullopt;
        // C2 80 to C2 9F encode U+0080 to U+009F, the C1 controls; C2 followed by an ASCII byte is
        // no well-formed UTF-8 either.
        if (c == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xa0)
            return std::nullopt;
    }
    return encodeFolderName(utf8);
}

std::string sentCopiesDirectory(const std::string& stateDir) {
    return stateDir + "sent-copies";
}

bool writeSentDraft(const std::string& stateDir, const std::string& message, std::string& draft,
                    std::string& error) {
    const std::string dir = sentCopiesDirectory(stateDir);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + dir + ": " + std::strerror(errno);
        return false;
    }
    // The stamp is the realtime clock with seconds padded to 12 digits and nanoseconds to 9, so
    // names sort by time: 42 s and 7 ns give "000000000042.000000007".
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%012lld.%09ld", static_cast<long long>(now.tv_sec),
                  now.tv_nsec);
    // The state lock keeps other sends out; a second mail in the same nanosecond gets a count.
    std::string base = dir + "/" + stamp;
    struct stat st {};
    // Both suffixes are checked, so a new draft never takes the name of a copy still waiting. The
    // count is padded to three digits ("~001", "~099", "~100"). Since '.' sorts before '~',
    // "<stamp>.draft" comes before "<stamp>~001.draft".
    for (int n = 1;
         ::stat((base + draftEnd).c_str(), &st) == 0 || ::stat((base + copyEnd).c_str(), &st) == 0;
         ++n)
        base = dir + "/" + stamp + "~" + (n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
    draft = base + draftEnd;
    if (writeFileAtomically(draft, message) != WriteResult::ok) {
        error = "cannot write " + draft + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool keepSentDraft(const std::string& draft, std::string& error) {
    // Precondition: 'draft' ends in ".draft", as writeSentDraft makes it, since that many
    // characters are cut unchecked. The directory is synced so that the rename lasts across a
    // crash.
    const std::string copy = draft.substr(0, draft.size() - std::strlen(draftEnd)) + copyEnd;
    if (::rename(draft.c_str(), copy.c_str()) != 0 || !syncDirectory(directoryOf(draft))) {
        error = "cannot rename " + draft + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void dropSentDraft(const std::string& draft) {
    ::unlink(draft.c_str());
}

bool settleSentDrafts(const std::string& stateDir, std::string& error) {
    const std::string dir = sentCopiesDirectory(stateDir);
    SendJournal journal;
    bool journalRead = false;
    // The journal is opened only when a file other than a copy turns up, before the first unlink.
    // A failure to read it thus returns with every file in place, and a directory holding only
    // copies never reads it.
    for (const std::string& name : namesIn(dir)) {
        const std::string path = dir + "/" + name;
        if (endsWith(name, copyEnd)) continue;
        if (!journalRead && !journal.open(stateDir + "sent.journal", error)) return false;
        journalRead = true;
        std::string message;
        // A draft is kept only when it is readable, has a Message-ID that the journal holds, and
        // the rename succeeds.
        if (endsWith(name, draftEnd) && readWholeFile(path, message)) {
            auto id = headerField(message, "Message-ID");
            if (id && journal.contains(*id) && keepSentDraft(path, error)) continue;
        }
        // A draft of a mail that did not leave, or a file cut off while it was written.
        ::unlink(path.c_str());
    }
    return true;
}

std::vector<std::string> waitingSentCopies(const std::string& stateDir) {
    const std::string dir = sentCopiesDirectory(stateDir);
    std::vector<std::string> out;
    for (const std::string& name : namesIn(dir))
        if (endsWith(name, copyEnd)) out.push_back(dir + "/" + name);
    return out;
}

size_t storeSentCopies(const MailConfig& config, const Login& login, const std::string& stateDir,
                       Progress& progress) {
    const std::vector<std::string> copies = waitingSentCopies(stateDir);
    if (copies.empty()) return 0;
    // Shown as written, sent as IMAP writes it.
    const std::string folder = config.sentFolder;
    // A name that imapFolderName rejects is sent as written.
    const std::string mailbox = imapFolderName(folder).value_or(folder);
    // Reports how many copies still wait and returns that count, so each early return both tells
    // and answers.
    auto waiting = [&](size_t n) {
        progress.fault(std::to_string(n) + " copy(ies) of sent mail wait for the next send");
        return n;
    };
    MailFetcher connection(config, progress);
    // No connection: every copy waits.
    if (!connection.connect(login)) return waiting(copies.size());
    mailimap* imap = connection.connection();
    size_t stored = 0;
    bool created = false;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (interrupted()) return waiting(copies.size() - stored);
        progress.step(config.server, folder, i + 1, copies.size());
        std::string message;
        struct stat st {};
        // The file's modification time is used as the date of the appended mail: it is set when
        // the draft is written, and the rename keeps it. A copy that cannot be read is reported
        // and left for a later run.
        if (!readWholeFile(copies[i], message) || ::stat(copies[i].c_str(), &st) != 0) {
            progress.fault("cannot read " + copies[i] + ": " + std::strerror(errno));
            continue;
        }
        const std::string what =
            "the copy of " + headerField(message, "Message-ID").value_or(copies[i]);
        const std::string bytes = withCrlf(message);
        std::tm sent{};
        ::gmtime_r(&st.st_mtim.tv_sec, &sent);
        // Builds the flags and date anew on each call, because both are freed after each APPEND
        // and it may run a second time after the folder is made.
        auto append = [&] {
            mailimap_flag_list* flags = mailimap_flag_list_new_empty();
            mailimap_flag_list_add(flags, mailimap_flag_new_seen());
            mailimap_date_time* date =
                mailimap_date_time_new(sent.tm_mday, sent.tm_mon + 1, sent.tm_year + 1900,
                                       sent.tm_hour, sent.tm_min, sent.tm_sec, 0);
            int r = mailimap_append(imap, mailbox.c_str(), flags, date, bytes.data(), bytes.size());
            mailimap_date_time_free(date);
            mailimap_flag_list_free(flags);
            return r;
        };
        int r = append();
        std::string answer = answerOf(imap);
        // A folder that is not there yet is made, once, as other mail programs make it.
        if (r != MAILIMAP_NO_ERROR && r != MAILIMAP_ERROR_STREAM && !created) {
            created = true;
            if (mailimap_create(imap, mailbox.c_str()) == MAILIMAP_NO_ERROR) {
                progress.note(config.server + ": folder " + folder + " made for sent mail");
                r = append();
                answer = answerOf(imap);
            }
        }
        // A broken, timed-out or interrupted stream ends the run, and every copy not stored yet
        // waits. A stream with no recorded fault is reported as broken; on an interrupt nothing is
        // reported.
        if (r == MAILIMAP_ERROR_STREAM || r == MAILIMAP_ERROR_MEMORY) {
            if (!interrupted()) {
                StreamFault why =
                    imap->imap_stream ? streamFault(imap->imap_stream) : StreamFault::broken;
                progress.fault(config.server + ": " +
                               streamFaultText(why == StreamFault::none ? StreamFault::broken : why,
                                               config.timeoutSeconds, "APPEND to " + folder));
            }
            return waiting(copies.size() - stored);
        }
        // Any other refusal skips only this copy; the next one is tried on the same connection.
        if (r != MAILIMAP_NO_ERROR) {
            progress.fault(config.server + ": " + what + " was not stored in " + folder + answer);
            continue;
        }
        // Stored: only now may the copy go. A crash right here stores it once more next time.
        ::unlink(copies[i].c_str());
        ++stored;
    }
    // Makes the unlinks of stored copies last across a crash.
    syncDirectory(sentCopiesDirectory(stateDir));
    if (stored)
        progress.note(config.server + ": " + std::to_string(stored) +
                      " copy(ies) of sent mail stored in " + folder);
    // Copies skipped for a read fault or a refusal count as waiting too.
    return stored == copies.size() ? 0 : waiting(copies.size() - stored);
}
