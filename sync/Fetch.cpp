/*
 * Runs one fetch from start to end. It reads sync.conf and the download directory, takes the state
 * lock (and the .newsrc lock when news is set up), and fetches mail and then news into one
 * PacketBuilder. It adds the pending answers and finishes the packet, possibly into the packet
 * still waiting unread. The mail state, the seen marks and the .newsrc are written only after the
 * packet is in place, so a failure or interrupt before then leaves everything to be fetched again.
 * A server counts as done unless its fetch failed outright, and any outcome other than done counts
 * as a fault.
 */
#include "sync/Fetch.h"

#include "sync/Credentials.h"
#include "sync/DownloadDir.h"
#include "sync/Interrupt.h"
#include "sync/MailFetch.h"
#include "sync/MailState.h"
#include "sync/NewsFetch.h"
#include "sync/Newsrc.h"
#include "sync/PacketBuilder.h"
#include "sync/PendingMail.h"
#include "sync/SyncConfig.h"
#include "sync/SyncState.h"
#include "sys/AtomicFile.h"
#include "sys/DirectoryLock.h"
#include "sys/FileInDir.h"
#include "sys/WaitingPacket.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The whole file; nullopt with errno set when it cannot be read.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The part after the last '/', or the whole path when it has none: "dir/p.qwk" gives "p.qwk".
std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int runFetch(const FetchOptions& options, Progress& progress) {
    auto text = readFile(options.configPath);
    if (!text) {
        progress.fault("cannot read " + options.configPath + ": " + std::strerror(errno));
        return 2;
    }
    std::string error;
    auto config = parseSyncConfig(*text, error);
    if (!config) {
        progress.fault(options.configPath + ": " + error);
        return 2;
    }
    auto downloadDir = downloadDirectory(options.setupPath, error);
    if (!downloadDir) {
        progress.fault(error);
        return 2;
    }
    std::string stateDir = stateDirectory(options.configPath);
    DirectoryLock stateLock;
    // A fetch that cannot take the state lock stops before the packet is opened or any server is
    // asked.
    if (!lockState(stateLock, stateDir, progress)) return 2;
    PacketBuilder packet;
    if (!packet.open(*downloadDir, error)) {
        progress.fault(error);
        return 2;
    }
    // Interrupts are caught only from here on. interrupted() is checked before news, after the
    // servers and after a failed add or finish, so a stop leaves no packet and no state moved.
    catchInterrupts();

    std::string statePath = stateDir + "mail.state";
    // A .newsrc that is a symbolic link (a dotfile manager's) stays one: the file it points to
    // is the one rewritten, and locked.
    std::string newsrcFile = resolvedPath(newsrcPath(*config, stateDir));
    DirectoryLock newsrcLock;
    // The .newsrc is locked only when news is set up, though its path is resolved either way.
    if (config->news.present && !lockNewsrc(newsrcLock, newsrcFile, progress)) return 2;
    int serversDone = 0;
    bool someFault = false;

    std::unique_ptr<MailFetcher> mail;
    MailState mailState;
    if (config->mail.present) {
        auto login = resolveLogin(config->mail, options.configPath, error);
        if (!login) {
            progress.fault(config->mail.server + ": " + error);
            someFault = true;
        } else {
            // Without a mail.state file, mailState keeps its default. mailState keeps what was
            // read so that its text can be compared with the new state at the end.
            if (auto stateText = readFile(statePath)) mailState = parseMailState(*stateText);
            mail = std::make_unique<MailFetcher>(config->mail, progress);
            auto outcome = mail->fetch(*login, mailState, packet);
            // A failed mail fetch drops the fetcher, so at the end its state is neither written
            // nor marked seen. Any other outcome keeps the fetcher, and one that is not done also
            // counts as a fault.
            if (outcome == MailFetcher::Outcome::failed) mail.reset();
            serversDone += outcome != MailFetcher::Outcome::failed;
            someFault |= outcome != MailFetcher::Outcome::done;
        }
    }

    std::unique_ptr<NewsFetcher> news;
    Newsrc newsrc;
    if (config->news.present && !interrupted()) {
        auto newsrcText = readFile(newsrcFile);
        auto login = resolveLogin(config->news, options.configPath, error);
        // A .newsrc that cannot be read is reported ahead of a login fault. Either one skips the
        // news server.
        if (!newsrcText) {
            progress.fault("cannot read " + newsrcFile + ": " + std::strerror(errno) +
                           " (it lists the groups to read, one 'group.name:' a line)");
            someFault = true;
        } else if (!login) {
            progress.fault(config->news.server + ": " + error);
            someFault = true;
        } else {
            newsrc = Newsrc::parse(*newsrcText);
            news = std::make_unique<NewsFetcher>(config->news, progress);
            auto outcome = news->fetch(*login, newsrc, packet);
            if (outcome == NewsFetcher::Outcome::failed) news.reset();
            serversDone += outcome != NewsFetcher::Outcome::failed;
            someFault |= outcome != NewsFetcher::Outcome::done;
        }
    }

    // Every interrupt after the servers ends here, with status 2 and no state written.
    auto stopped = [&] {
        progress.fault("interrupted: no packet made, nothing marked as fetched");
        return 2;
    };
    if (interrupted()) return stopped();
    // What a send owes the user (answers to its orders) comes from no folder of the server: it
    // goes into an area of its own, named after the program that writes it.
    std::vector<std::string> pending = readPendingMail(stateDir);
    // A pending message the packet refuses stops the run before clearPendingMail, so the answers
    // are kept for the next fetch.
    if (!pending.empty()) {
        size_t area = packet.addArea(pendingMailArea, 'b');
        for (const std::string& message : pending) {
            if (!packet.addMessage(area, message, error)) {
                progress.fault(error + ": no packet made, nothing marked as fetched");
                return 2;
            }
        }
    }
    if (packet.messages() > 0) {
        // These counts are taken before the waiting packet is added, so the note reports what this
        // run brought.
        const size_t areas = packet.filledAreas();
        const uint64_t messages = packet.messages(), bytes = packet.bytes();
        // The packet still waiting unread takes the new messages in, while New Packet cannot
        // take it: the lock is held from reading the record to recording the packet made.
        DirectoryLock downloadLock;
        auto lock = downloadLock.acquire(*downloadDir, downloadLockName);
        std::string waiting;
        // held: the waiting packet's name comes from the record. busy: Kelvara is taking a packet,
        // so none is joined. Any other result also leaves 'waiting' empty.
        if (lock == DirectoryLockResult::held) {
            waiting = waitingPacket(*downloadDir);
        } else if (lock == DirectoryLockResult::busy) {
            progress.note("Kelvara is taking a packet from " + *downloadDir +
                          ": the new messages go into a packet of their own");
        }
        // A waiting packet that cannot be taken in only costs the joining: the new messages then
        // go into a packet of their own.
        if (!waiting.empty() && !packet.addWaiting(fileInDir(waiting, *downloadDir), error)) {
            if (interrupted()) return stopped();
            progress.note("cannot add to " + waiting + " (" + error +
                          "): the new messages go into a packet of their own");
            waiting.clear();
        }
        std::string name;
        if (!packet.finish(name, error, waiting)) {
            if (interrupted()) return stopped();
            progress.fault(error + ": no packet made, nothing marked as fetched");
            return 2;
        }
        // Without the record the next fetch only starts a packet of its own.
        if (lock == DirectoryLockResult::held) recordWaitingPacket(*downloadDir, baseName(name));
        downloadLock.release();
        progress.note(baseName(name) + ": " + std::to_string(areas) + " area(s), " +
                      std::to_string(messages) + " message(s), " + std::to_string(bytes) +
                      " bytes, " + (waiting.empty() ? "in " : "added to ") + name);
    } else if (serversDone > 0) {
        progress.note("nothing new: no packet made");
    }

    // The packet is in place: only now does the state move on.
    if (!pending.empty()) clearPendingMail(stateDir);
    if (mail) {
        std::string newText = mailStateText(mail->newState());
        // The mail state is written only when its text changed. markSeen is still called when that
        // write fails.
        if (newText != mailStateText(mailState) &&
            writeFileAtomically(statePath, newText) != WriteResult::ok) {
            progress.fault("cannot write " + statePath + ": " + std::strerror(errno) +
                           "; the next fetch brings the same mail again");
            someFault = true;
        }
        if (!mail->markSeen()) someFault = true;
    }
    // The .newsrc is rewritten only when commit returns true.
    if (news && news->commit(newsrc) &&
        writeFileAtomically(newsrcFile, newsrc.text()) != WriteResult::ok) {
        progress.fault("cannot write " + newsrcFile + ": " + std::strerror(errno) +
                       "; the next fetch brings the same articles again");
        someFault = true;
    }
    // Status 2 only when no server was done and there were no pending answers; otherwise 1 if any
    // fault was seen, else 0. Example: mail done and the news login missing gives 1.
    if (serversDone == 0 && pending.empty()) return 2;
    return someFault ? 1 : 0;
}
