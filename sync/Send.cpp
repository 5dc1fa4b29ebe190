/*
 * Sends the reply archives found in the upload directory. runSend reads the config, locks the
 * state directory and, when news is set up, the .newsrc, and settles copies a killed send left. It
 * then takes the archives oldest first, holding the upload lock only while an archive is read and
 * stamped and again before it is moved. Sender gives each entry a Message-ID from the archive's
 * stamp and skips IDs the journal holds, so a rerun delivers only what is left. An archive goes to
 * sent/ only when all its entries were delivered and its file is unchanged; mail entries holding
 * orders are carried out here, and their answers wait as pending mail.
 */
#include "sync/Send.h"

#include "store/HeaderEncode.h"
#include "sync/Credentials.h"
#include "sync/DownloadDir.h"
#include "sync/Interrupt.h"
#include "sync/MailSend.h"
#include "sync/NewsConnection.h"
#include "sync/NewsPost.h"
#include "sync/Newsrc.h"
#include "sync/Orders.h"
#include "sync/OutgoingMessage.h"
#include "sync/PendingMail.h"
#include "sync/ReplyEntries.h"
#include "sync/SendJournal.h"
#include "sync/SentCopies.h"
#include "sync/SyncState.h"
#include "sys/AtomicFile.h"
#include "sys/DirectorySync.h"
#include "sys/UploadLock.h"
#include "sys/WholeFile.h"

#include <libetpan/libetpan.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 'st' is the stat taken when listing; runSend passes a fresh one when stamping.
struct Archive {
    std::string name;
    std::string path;
    struct stat st {};
};

// Device, inode, size and modification time to the nanosecond must all match. This tells whether
// Kelvara packed the archive again while it was being delivered.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The reply archives of the directory, oldest first; nullopt with errno set when it cannot be
// read.
std::optional<std::vector<Archive>> replyArchives(const std::string& dir) {
    std::vector<Archive> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // At least 5 characters, so something comes before ".REP". Case is ignored: "A.rep"
        // qualifies, while ".REP" and hidden names do not.
        if (name.size() < 5 || name[0] == '.' ||
            strcasecmp(name.c_str() + name.size() - 4, ".REP") != 0)
            continue;
        Archive a{name, dir + "/" + name};
        // stat follows links, so a link to a regular file is listed too.
        if (::stat(a.path.c_str(), &a.st) == 0 && S_ISREG(a.st.st_mode)) out.push_back(a);
    }
    ::closedir(d);
    // The name breaks ties between equal times, so the order is always the same.
    std::sort(out.begin(), out.end(), [](const Archive& a, const Archive& b) {
        if (a.st.st_mtim.tv_sec != b.st.st_mtim.tv_sec)
            return a.st.st_mtim.tv_sec < b.st.st_mtim.tv_sec;
        if (a.st.st_mtim.tv_nsec != b.st.st_mtim.tv_nsec)
            return a.st.st_mtim.tv_nsec < b.st.st_mtim.tv_nsec;
        return a.name < b.name;
    });
    return out;
}

// What tells this archive file from any other, also one of the same name and bytes made later:
// its inode, size and modification time, and a digest of its bytes (where times are coarse). It
// stays the same while the archive lies untouched, so a send cut short finds the same IDs again.
// nullopt with errno set when the archive cannot be read: a stamp without its digest would be
// another one.
std::optional<std::string> archiveStamp(const Archive& a) {
    // The stamp reads "inode:size:seconds.nanoseconds:digest", with the digest as lowercase hex.
    std::string stamp = std::to_string(a.st.st_ino) + ":" + std::to_string(a.st.st_size) + ":" +
                        std::to_string(a.st.st_mtim.tv_sec) + "." +
                        std::to_string(a.st.st_mtim.tv_nsec);
    int fd = ::open(a.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
    char buf[64 * 1024];
    // The loop ends when read returns 0. EINTR is retried; any other error ends it with ok false.
    for (ssize_t n; ok && (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0 && EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(n)) == 1;
    }
    // Saved before close, which may change errno.
    int err = errno;
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
        errno = err ? err : EIO;
        return std::nullopt;
    }
    static const char hex[] = "0123456789abcdef";
    stamp += ":";
    // Two hex digits per byte; SHA-256 gives 64 characters.
    for (unsigned i = 0; i < length; ++i) {
        stamp += hex[digest[i] >> 4];
        stamp += hex[digest[i] & 15];
    }
    return stamp;
}

// Moves the archive into 'sentDir' under its name, or NAME.1, NAME.2 ... when that is taken; both
// directories are synced, so that a power cut does not bring back an archive Kelvara has seen go.
bool moveToSent(const Archive& a, const std::string& sentDir, std::string& where,
                std::string& error) {
    // An existing directory is fine; any other mkdir error stops the move.
    if (::mkdir(sentDir.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + sentDir + ": " + std::strerror(errno);
        return false;
    }
    if (moveIntoDirectory(a.path, sentDir, a.name, where)) return true;
    error = "cannot move it to " + sentDir + ": " + std::strerror(errno);
    return false;
}

std::string describe(const ReplyEntry& e) {
    std::string what = e.file + " entry " + std::to_string(e.number);
    auto subject = headerField(e.bytes, "Subject");
    if (subject && !subject->empty()) what += " (" + *subject + ")";
    return what;
}

// Per-archive tallies; runSend adds them up over the run.
struct Counts {
    uint64_t sent = 0, skipped = 0, refused = 0, later = 0;
    uint64_t partly = 0; // sent, with some recipients or orders refused
};

// Connections are made lazily, on the first entry that needs one. newsTried_ and mailTried_ make
// each setup attempt happen once per run, so a missing server is reported once and later entries
// wait without retrying.
class Sender {
  public:
    Sender(const SyncConfig& config, const SendOptions& options, Progress& progress)
        : config_(config), options_(options), progress_(progress),
          stateDir_(stateDirectory(options.configPath)) {}

    bool start();
    // Delivers what of the archive is not in the journal. False when the run must stop (the
    // journal cannot be written, an interrupt).
    bool deliver(const std::string& archiveName, const std::string& stamp,
                 const std::vector<ReplyEntry>& entries, Counts& counts);

  private:
    DeliveryResult deliverEntry(const ReplyEntry& e, const std::string& id);
    DeliveryResult carryOut(const ReplyEntry& e, const std::string& id);
    NewsPoster* news();
    MailSender* mail();

    const SyncConfig& config_;
    const SendOptions& options_;
    Progress& progress_;
    std::string stateDir_;
    std::string host_;
    std::string envelopeFrom_;
    SendJournal journal_;
    std::unique_ptr<NewsPoster> news_;
    std::unique_ptr<MailSender> mail_;
    std::string draft_; // the copy of the mail on its way, for sent-folder
    bool newsTried_ = false, mailTried_ = false;
};

bool Sender::start() {
    // host_ names the Message-IDs and the From of order answers, so start refuses to go on without
    // it.
    host_ = addressDomain(config_.send.from);
    std::vector<std::string> from = headerAddresses(config_.send.from);
    if (!from.empty()) envelopeFrom_ = from.front();
    if (envelopeFrom_.empty() || host_.empty()) {
        progress_.fault(options_.configPath +
                        ": [send] from is not set up (the From of replies; its domain names "
                        "their Message-IDs)");
        return false;
    }
    std::string error;
    // The journal must be open before deliver, which consults it for every entry.
    if (!journal_.open(stateDir_ + "sent.journal", error)) {
        progress_.fault(error);
        return false;
    }
    return true;
}

NewsPoster* Sender::news() {
    if (!newsTried_) {
        newsTried_ = true;
        std::string error;
        if (!config_.news.present) {
            progress_.fault("no [news] server set up: news replies wait");
        } else if (auto login = resolveLogin(config_.news, options_.configPath, error)) {
            news_ = std::make_unique<NewsPoster>(config_.news, *login, progress_);
        } else {
            progress_.fault(config_.news.server + ": " + error);
        }
    }
    return news_.get();
}

MailSender* Sender::mail() {
    if (!mailTried_) {
        mailTried_ = true;
        std::string error;
        if (!config_.smtp.present) {
            progress_.fault("no [smtp] server set up: mail replies wait");
        } else if (!config_.smtp.sendmail.empty()) {
            // With sendmail set up, no login is resolved and an empty Login is passed.
            mail_ = std::make_unique<MailSender>(config_.smtp, Login{}, envelopeFrom_, progress_);
        } else if (auto login = resolveLogin(config_.smtp, options_.configPath, error)) {
            mail_ = std::make_unique<MailSender>(config_.smtp, *login, envelopeFrom_, progress_);
        } else {
            progress_.fault(config_.smtp.server + ": " + error);
        }
    }
    return mail_.get();
}

DeliveryResult Sender::deliverEntry(const ReplyEntry& e, const std::string& id) {
    // Only mail entries can hold orders; news entries are always posted.
    if (e.kind == ReplyKind::mail && isOrderEntry(e.bytes)) return carryOut(e, id);
    HeaderAdditions add{config_.send.from, id, dateField(std::time(nullptr)),
                        "kelvara-sync/" KELVARA_VERSION};
    // The additions come from the configured From, the ID, the current date and the program's name
    // and version.
    std::string message = completeMessage(e.bytes, add);
    if (e.kind == ReplyKind::news) {
        NewsPoster* poster = news();
        if (!poster) return {Delivery::later, "no news server"};
        return poster->post(message);
    }
    std::vector<std::string> recipients;
    for (const char* field : {"To", "Cc", "Bcc"})
        for (const std::string& text : headerFieldValues(e.bytes, field))
            for (std::string& a : headerAddresses(text))
                recipients.push_back(std::move(a));
    // Refused rather than later: sending again would not find a recipient either.
    if (recipients.empty()) return {Delivery::refused, "it names no recipient"};
    MailSender* sender = mail();
    if (!sender) return {Delivery::later, "no mail server"};
    // The copy keeps Bcc, so that the sender sees whom it went to.
    std::string error;
    // The copy is written before sending and its name kept in draft_. deliver drops it when the
    // mail is not accepted and keeps it when it is.
    if (!config_.mail.sentFolder.empty() && !writeSentDraft(stateDir_, message, draft_, error))
        return {Delivery::later, "no copy for sent-folder: " + error};
    // Bcc is removed from the transmitted text, but its addresses stay among the envelope
    // recipients.
    return sender->send(withoutField(message, "Bcc"), recipients);
}

DeliveryResult Sender::carryOut(const ReplyEntry& e, const std::string& id) {
    const std::string path = resolvedPath(newsrcPath(config_, stateDir_));
    std::string text;
    // A missing .newsrc is read as empty; any other read error makes the entry wait.
    if (!readWholeFile(path, text) && errno != ENOENT)
        return {Delivery::later, "cannot read " + path + ": " + std::strerror(errno)};
    Newsrc newsrc = Newsrc::parse(text);
    bool changed = false;
    std::string answer, refused;
    bool wantGroups = false;
    for (const Order& order : parseOrders(e.bytes)) {
        uint64_t last = 0;
        switch (order.kind) {
        case Order::Kind::subscribe:
        case Order::Kind::unsubscribe:
            // changed is ORed, so one real change among no-op orders still causes a write.
            changed |= applyOrder(order, newsrc);
            break;
        case Order::Kind::catchup:
        case Order::Kind::allGroups: {
            NewsPoster* poster = news();
            newsnntp* nntp = poster ? poster->connection() : nullptr;
            if (!nntp) return {Delivery::later, "no connection to the news server"};
            if (order.kind == Order::Kind::catchup) {
                newsnntp_group_info* info = nullptr;
                // GROUP yields the last article number, which the catchup order marks read up to.
                int r = newsnntp_group(nntp, order.argument.c_str(), &info);
                // Returning here leaves the .newsrc unwritten. The next send carries out the whole
                // entry again from the file.
                if (r == NEWSNNTP_ERROR_STREAM) {
                    poster->markBroken();
                    return {Delivery::later, "the connection to the news server broke off"};
                }
                // An unknown group is reported, and the remaining orders still run.
                if (r != NEWSNNTP_NO_ERROR || !info) {
                    refused += "\n  " + order.line + ": no such group on the server";
                    break;
                }
                last = info->grp_last;
                newsnntp_group_free(info);
                changed |= applyOrder(order, newsrc, last);
            } else {
                clist* groups = nullptr;
                int r = newsnntp_list_active(nntp, nullptr, &groups);
                if (r == NEWSNNTP_ERROR_STREAM) poster->markBroken();
                // Any failure to list, not just a broken stream, makes the entry wait.
                if (r != NEWSNNTP_NO_ERROR)
                    return {Delivery::later, "the list of groups: " + newsServerText(nntp)};
                answer += "\nEvery group of " + config_.news.server + ":\n";
                for (clistiter* i = clist_begin(groups); i; i = clist_next(i)) {
                    auto* g = static_cast<newsnntp_group_info*>(clist_content(i));
                    answer += std::string(g->grp_name) + "\n";
                }
                newsnntp_list_active_free(groups);
            }
            break;
        }
        case Order::Kind::groups:
            wantGroups = true;
            break;
        case Order::Kind::help:
            answer += "\n" + ordersHelpText();
            break;
        case Order::Kind::shell:
            refused += "\n  " + order.line + ": refused, a packet never runs a command";
            break;
        case Order::Kind::unknown:
            refused += "\n  " + order.line + ": unknown order, passed over";
            break;
        }
    }
    // Built after every order has run, so subscriptions in the same entry are listed. The list is
    // placed before the other answers.
    if (wantGroups) answer = "\nThe subscribed groups:\n" + subscribedGroupsText(newsrc) + answer;
    // The .newsrc is written before the answer is queued. If the write fails, no answer is queued
    // and the whole entry waits.
    if (changed && writeFileAtomically(path, newsrc.text()) != WriteResult::ok)
        return {Delivery::later, "cannot write " + path + ": " + std::strerror(errno)};
    if (!refused.empty()) answer += "\nNot carried out:" + refused + "\n";
    if (!answer.empty()) {
        std::string from = "kelvara-sync <kelvara-sync@" + host_ + ">";
        // Each answer part begins with "\n", and substr(1) drops the first one. The first
        // character of the entry's ID is dropped after "answer.".
        std::string message = "From: " + from + "\nTo: " + encodeAddressText(config_.send.from) +
                              "\nSubject: Your orders\nDate: " + dateField(std::time(nullptr)) +
                              "\nMessage-ID: <answer." + id.substr(1) + "\n\n" + answer.substr(1);
        std::string error;
        // Queued in the state directory, the answer waits for a fetch to put it into a packet.
        if (!addPendingMail(stateDir_, completeMessage(message, {}), error))
            return {Delivery::later, error};
    }
    // A refused order is reported; the others were carried out, so the entry is done.
    return {Delivery::accepted, refused.empty() ? "" : "orders not carried out:" + refused};
}

bool Sender::deliver(const std::string& archiveName, const std::string& stamp,
                     const std::vector<ReplyEntry>& entries, Counts& counts) {
    // The IDs are derived with the stamp as seed, and each one is looked up in the journal before
    // anything is sent.
    MessageIds ids(host_, stamp);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (interrupted()) return false;
        const ReplyEntry& e = entries[i];
        std::string id = ids.next(e.bytes);
        progress_.step(archiveName, e.file, i + 1, entries.size());
        // Found in the journal means delivered by an earlier run, counted as sent before.
        if (journal_.contains(id)) {
            ++counts.skipped;
            continue;
        }
        // Cleared so that only a copy written for this entry is dropped or kept.
        draft_.clear();
        DeliveryResult r = deliverEntry(e, id);
        if (r.outcome != Delivery::accepted && !draft_.empty()) dropSentDraft(draft_);
        const std::string what = archiveName + ": " + describe(e);
        switch (r.outcome) {
        case Delivery::accepted: {
            ++counts.sent;
            if (!r.answer.empty()) {
                ++counts.partly;
                progress_.fault(what + ": " + r.answer);
            }
            std::string error;
            // Recorded only after acceptance. If it cannot be recorded, the run stops and the copy
            // is dropped, since a later run would deliver the entry again.
            if (!journal_.add(id, error)) {
                if (!draft_.empty()) dropSentDraft(draft_);
                progress_.fault(error + "; stopped, so that nothing is sent twice");
                return false;
            }
            // Left as a draft, the copy is taken up by the next send.
            if (!draft_.empty() && !keepSentDraft(draft_, error)) progress_.fault(error);
            break;
        }
        case Delivery::refused:
            ++counts.refused;
            progress_.fault(what + " refused for good: " + r.answer);
            break;
        case Delivery::later:
            ++counts.later;
            progress_.fault(what + " not sent now: " + r.answer);
            break;
        }
    }
    return true;
}

// The copies of sent mail that wait stored in the sent-folder. The number still waiting.
size_t storeCopies(const SyncConfig& config, const SendOptions& options, Progress& progress) {
    const std::string stateDir = stateDirectory(options.configPath);
    // Returns before any directory is read when no sent-folder is set up or an interrupt came.
    if (config.mail.sentFolder.empty() || interrupted()) return 0;
    std::string error;
    size_t waiting = waitingSentCopies(stateDir).size();
    if (waiting == 0) return 0;
    auto login = resolveLogin(config.mail, options.configPath, error);
    if (!login) {
        progress.fault(config.mail.server + ": " + error + "; " + std::to_string(waiting) +
                       " copy(ies) of sent mail wait for the next send");
        return waiting;
    }
    return storeSentCopies(config.mail, *login, stateDir, progress);
}

} // namespace

// Returns 0 when all went well, 1 when there were problems but something was sent or had been sent
// before, and 2 otherwise, including any setup failure before the loop.
int runSend(const SendOptions& options, Progress& progress) {
    std::string text;
    if (!readWholeFile(options.configPath, text)) {
        progress.fault("cannot read " + options.configPath + ": " + std::strerror(errno));
        return 2;
    }
    std::string error;
    auto config = parseSyncConfig(text, error);
    if (!config) {
        progress.fault(options.configPath + ": " + error);
        return 2;
    }
    auto uploadDir = uploadDirectory(options.setupPath, error);
    if (!uploadDir) {
        progress.fault(error);
        return 2;
    }
    // An empty name means the setup names no upload directory.
    if (uploadDir->empty()) {
        progress.fault(options.setupPath + " names no upload directory (Kelvara packs no replies "
                                           "without one)");
        return 2;
    }
    DirectoryLock stateLock;
    // Held for the whole run, before the journal or the sent drafts are touched.
    if (!lockState(stateLock, stateDirectory(options.configPath), progress)) return 2;
    // Orders rewrite the .newsrc: held against a fetch of another setup that names the same one.
    DirectoryLock newsrcLock;
    if (config->news.present &&
        !lockNewsrc(newsrcLock,
                    resolvedPath(newsrcPath(*config, stateDirectory(options.configPath))),
                    progress))
        return 2;
    // The drafts of copies a killed send left, before a mail of theirs may leave again.
    if (!settleSentDrafts(stateDirectory(options.configPath), error)) {
        progress.fault(error);
        return 2;
    }
    // Listed once; archives that appear later wait for the next send.
    auto found = replyArchives(*uploadDir);
    if (!found) {
        progress.fault("cannot read the upload directory " + *uploadDir + ": " +
                       std::strerror(errno));
        return 2;
    }
    const std::vector<Archive>& archives = *found;
    if (archives.empty()) {
        progress.note("no reply archive in " + *uploadDir + ": nothing to send");
        // With nothing to send, waiting copies are still stored, and the result is 1 if some still
        // wait.
        return storeCopies(*config, options, progress) ? 1 : 0;
    }
    Sender sender(*config, options, progress);
    if (!sender.start()) return 2;
    catchInterrupts();

    Counts all;
    int faults = 0;
    for (const Archive& a : archives) {
        if (interrupted()) break;
        DirectoryLock uploadLock;
        // Tries the lock once, then waits up to uploadLockWaitMs when Kelvara holds it. On failure
        // it counts a fault, and the caller ends the loop.
        auto lockUpload = [&] {
            auto r = uploadLock.acquire(*uploadDir, uploadLockName);
            if (r == DirectoryLockResult::busy) {
                progress.note(a.name + ": Kelvara is packing replies; waiting up to " +
                              std::to_string(uploadLockWaitMs / 1000) + " s");
                r = uploadLock.acquireWaiting(*uploadDir, uploadLockName, uploadLockWaitMs);
            }
            if (r == DirectoryLockResult::held) return true;
            progress.fault(r == DirectoryLockResult::busy
                               ? a.name + ": Kelvara is packing replies; left for the next send"
                               : "cannot lock " + uploadLock.path() + ": " + std::strerror(errno));
            ++faults;
            return false;
        };
        if (!lockUpload()) break;
        struct stat now {};
        // 'now' is taken under the lock and used for the stamp and for the later comparison, not
        // the stat from the listing.
        if (::stat(a.path.c_str(), &now) != 0) continue; // taken away meanwhile
        std::vector<ReplyEntry> entries;
        if (!readReplyArchive(a.path, *uploadDir, entries, error)) {
            progress.fault(a.name + ": damaged, nothing of it sent: " + error);
            ++faults;
            continue;
        }
        const std::optional<std::string> stamp = archiveStamp({a.name, a.path, now});
        if (!stamp) {
            progress.fault(a.name + ": cannot read it: " + std::strerror(errno));
            ++faults;
            continue;
        }
        // Released during delivery, so Kelvara can pack meanwhile; the file is checked again
        // before it is moved.
        uploadLock.release();

        Counts counts;
        bool goOn = sender.deliver(a.name, *stamp, entries, counts);
        all.sent += counts.sent, all.skipped += counts.skipped;
        all.refused += counts.refused, all.later += counts.later, all.partly += counts.partly;
        std::string summary = a.name + ": " + std::to_string(counts.sent) + " sent";
        if (counts.skipped) summary += ", " + std::to_string(counts.skipped) + " sent before";
        if (counts.refused) summary += ", " + std::to_string(counts.refused) + " refused";
        // Any entry waiting, a stop or an interrupt keeps the archive in place. The journal makes
        // the next send skip what was delivered now.
        if (counts.later || !goOn || interrupted()) {
            if (counts.later) summary += ", " + std::to_string(counts.later) + " not sent now";
            progress.note(summary + "; kept for the next send");
            if (!goOn) break;
            continue;
        }
        if (!lockUpload()) break;
        struct stat after {};
        // A repacked archive gets a new stamp, so the next send reads it again and derives its IDs
        // with the new stamp as seed.
        if (::stat(a.path.c_str(), &after) != 0 || !sameFile(after, now)) {
            progress.note(summary + "; packed again meanwhile, kept for the next send");
            continue;
        }
        std::string where;
        if (!moveToSent(a, *uploadDir + "/sent", where, error)) {
            progress.fault(a.name + ": " + error);
            ++faults;
            continue;
        }
        progress.note(summary + "; moved to " + where);
    }
    // Copies still waiting after the loop count as a fault.
    if (storeCopies(*config, options, progress)) ++faults;
    if (interrupted()) progress.fault("interrupted: what is not sent waits for the next send");
    bool problems = faults || all.refused || all.later || all.partly || interrupted();
    if (!problems) return 0;
    // Problems with nothing delivered now or before give 2.
    return all.sent + all.skipped > 0 ? 1 : 2;
}
