/*
 * Fetches new mail from the setup's IMAP folders into a packet and can later mark it seen on the
 * same connection. connect opens the guarded stream, checks the certificate (before any IMAP
 * traffic for implicit TLS, after the handshake for STARTTLS) and logs in. fetch then walks the
 * setup's folders through fetchFolder. For each folder, fetchFolder opens it read-only, lists the
 * UIDs above the last one taken together with their sizes, and reads each message whole into one
 * packet area per folder, recording taken UIDs in fetched_ and the folder's UIDVALIDITY and last
 * UID in newState_. markSeen uses fetched_ afterwards; a broken connection or an interrupt makes
 * fetch drop every area it added and clear that state.
 */
#include "sync/MailFetch.h"

#include "sync/CertificateCheck.h"
#include "sync/ImapFolderName.h"
#include "sync/Interrupt.h"
#include "sync/StreamGuard.h"

#include <libetpan/libetpan.h>

#include <algorithm>

namespace {

// Given to STARTTLS as its callback so the handshake names the host; 'host' is the pointer passed
// along with it, which must outlive the call.
void setServerName(struct mailstream_ssl_context* ctx, void* host) {
    mailstream_ssl_set_server_name(ctx, static_cast<char*>(host));
}

// Empty when there is no connection or no response text, so callers can append it without
// checking; otherwise the text in parentheses after a space.
std::string serverAnswer(mailimap* imap) {
    std::string text = imap && imap->imap_response ? imap->imap_response : "";
    return text.empty() ? "" : " (" + text + ")";
}

// Bytes are compared as unsigned, so bytes above 0x7f (UTF-8) pass while anything below space and
// DEL are rejected, as is an empty name.
bool usableFolderName(const std::string& name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < ' ' || c == 0x7f;
    });
}

// Calls 'f' for every static item of every message of a FETCH answer.
template <class F> void eachItem(clist* messages, F f) {
    // Two passes per message, since the UID item may follow the other items in the answer: the
    // first finds it, the second hands every static item over with it. A message without a UID
    // item is reported with uid 0.
    for (clistiter* m = clist_begin(messages); m; m = clist_next(m)) {
        auto* att = static_cast<mailimap_msg_att*>(clist_content(m));
        uint32_t uid = 0;
        for (clistiter* i = clist_begin(att->att_list); i; i = clist_next(i)) {
            auto* item = static_cast<mailimap_msg_att_item*>(clist_content(i));
            if (item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC &&
                item->att_data.att_static->att_type == MAILIMAP_MSG_ATT_UID)
                uid = item->att_data.att_static->att_data.att_uid;
        }
        for (clistiter* i = clist_begin(att->att_list); i; i = clist_next(i)) {
            auto* item = static_cast<mailimap_msg_att_item*>(clist_content(i));
            if (item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC) f(uid, item->att_data.att_static);
        }
    }
}

} // namespace

MailFetcher::~MailFetcher() {
    // imap_ is null only when connect was never called; once connect began it is set, even when no
    // stream was attached.
    if (imap_) {
        // A connection that failed inside an answer, or an interrupted program, says no goodbye.
        if (imap_->imap_stream && !interrupted() &&
            streamFault(imap_->imap_stream) == StreamFault::none)
            mailimap_logout(imap_);
        mailimap_free(imap_);
    }
}

void MailFetcher::fault(const std::string& text) {
    progress_.fault(config_.server + ": " + text);
}

// The order matters: guarded stream, certificate check for implicit TLS, greeting, optional
// STARTTLS with its own check, then LOGIN. On any failure imap_ stays allocated and the destructor
// frees it.
bool MailFetcher::connect(const Login& login) {
    imap_ = mailimap_new(0, nullptr);
    if (!imap_) {
        fault("out of memory");
        return false;
    }
    mailimap_set_timeout(imap_, config_.timeoutSeconds);
    uint16_t port = effectivePort(config_, true);
    std::string host = config_.server;
    progress_.step(host, "connecting", 0, 0);
    // The size limit handed to the guarded stream is one message of maxMessageSize plus
    // answerSlack for the rest of the answer.
    StreamLimits limits{config_.timeoutSeconds, config_.maxMessageSize + answerSlack};
    std::string error;
    mailstream* stream =
        openGuardedStream(host, port, config_.security == Security::tls, limits, error);
    if (!stream) {
        // An open cut short by an interrupt is not reported as a fault.
        if (!interrupted()) fault(error);
        return false;
    }
    if (config_.security == Security::tls &&
        !checkServerCertificate(stream, host, config_.caFile, error)) {
        mailstream_close(stream);
        fault("refused: " + error);
        return false;
    }
    int r = mailimap_connect(imap_, stream);
    if (r != MAILIMAP_NO_ERROR_AUTHENTICATED && r != MAILIMAP_NO_ERROR_NON_AUTHENTICATED) {
        StreamFault why = streamFault(stream);
        // If mailimap_connect already attached the stream, freeing imap_ in the destructor deals
        // with it, so it is closed here only when it was not attached.
        if (!imap_->imap_stream) mailstream_close(stream);
        if (interrupted()) return false;
        // A stream error or any fault seen by the guard means the transport failed; anything else
        // means the server answered, but with a refusal.
        if (r == MAILIMAP_ERROR_STREAM || why != StreamFault::none)
            fault("connected to port " + std::to_string(port) + ", but " +
                  streamFaultText(why == StreamFault::none ? StreamFault::broken : why,
                                  config_.timeoutSeconds, "the greeting"));
        else
            fault("the server refused the connection" + serverAnswer(imap_));
        return false;
    }
    if (config_.security == Security::starttls) {
        r = mailimap_socket_starttls_with_callback(imap_, setServerName, host.data());
        if (r != MAILIMAP_NO_ERROR) {
            if (!interrupted())
                fault("STARTTLS failed" + (r == MAILIMAP_ERROR_STREAM ? "" : serverAnswer(imap_)));
            return false;
        }
        // STARTTLS leaves a new stream in imap_, so the guard and its limits are put on it before
        // any further reads.
        guardStream(imap_->imap_stream, limits);
        if (!checkServerCertificate(imap_->imap_stream, host, config_.caFile, error)) {
            fault("refused: " + error);
            return false;
        }
    }
    // After STARTTLS 'r' holds the STARTTLS result, no longer the greeting's, so login always
    // follows then; otherwise only a PREAUTH greeting skips it.
    if (r != MAILIMAP_NO_ERROR_AUTHENTICATED || config_.security == Security::starttls) {
        if (login.user.empty()) {
            fault("no user set up for the mail server");
            return false;
        }
        r = mailimap_login(imap_, login.user.c_str(), login.password.c_str());
        if (r != MAILIMAP_NO_ERROR) {
            if (interrupted()) return false;
            fault("login as " + login.user + " refused" +
                  (r == MAILIMAP_ERROR_STREAM ? "" : serverAnswer(imap_)));
            return false;
        }
    }
    return true;
}

MailFetcher::Outcome MailFetcher::fetch(const Login& login, const MailState& state,
                                        PacketBuilder& packet) {
    // Areas added before this call belong to others; failed() drops only those from 'checkpoint'
    // on.
    size_t checkpoint = packet.areaCount();
    auto failed = [&] {
        packet.dropAreasFrom(checkpoint);
        newState_.clear();
        fetched_.clear();
        taken_ = 0;
        return Outcome::failed;
    };
    if (!connect(login)) return failed();
    // Starting from the old state keeps the entries of folders that are skipped or no longer set
    // up.
    newState_ = state;
    bool someFailed = false;
    for (const std::string& folder : config_.folders) {
        bool broken = false;
        if (!fetchFolder(folder, state, packet, broken)) someFailed = true;
        // This drops the areas of folders already read too, and clears fetched_, so markSeen then
        // marks nothing of this server.
        if (broken || interrupted()) return failed();
    }
    return someFailed ? Outcome::partly : Outcome::done;
}

// The list request asks for UID and RFC822.SIZE; the text request asks for UID and BODY.PEEK[]
// without a size. The caller frees 'result'.
int MailFetcher::uidFetch(mailimap_set* set, bool withText, clist** result) {
    mailimap_fetch_type* type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    if (!withText)
        mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_rfc822_size());
    if (withText)
        mailimap_fetch_type_new_fetch_att_list_add(
            type, mailimap_fetch_att_new_body_peek_section(mailimap_section_new(nullptr)));
    int r = mailimap_uid_fetch(imap_, set, type, result);
    mailimap_fetch_type_free(type);
    mailimap_set_free(set);
    return r;
}

bool MailFetcher::connectionBroke(const std::string& what, bool& broken) {
    // A stream already gone counts as broken, as does a fault the guard did not name.
    StreamFault why = imap_->imap_stream ? streamFault(imap_->imap_stream) : StreamFault::broken;
    if (why != StreamFault::interrupted && !interrupted())
        fault(streamFaultText(why == StreamFault::none ? StreamFault::broken : why,
                              config_.timeoutSeconds, what) +
              "; nothing of this server is kept");
    broken = true;
    return false;
}

bool MailFetcher::fetchFolder(const std::string& name, const MailState& state,
                              PacketBuilder& packet, bool& broken) {
    // broken stays false, so fetch carries on with the next folder.
    if (!usableFolderName(name)) {
        fault("folder name with control characters skipped");
        return false;
    }
    // The server knows the folder by its modified UTF-7 spelling (the state keeps that too); the
    // user, the progress lines and the folder's area by the name as written.
    const std::string server = serverFolderName(name);
    const std::string folder = shownFolderName(server);
    progress_.step(config_.server, folder, 0, 0);
    int r = mailimap_examine(imap_, server.c_str());
    // Only stream and memory errors end the connection; any other failure skips just this folder.
    if (r == MAILIMAP_ERROR_STREAM || r == MAILIMAP_ERROR_MEMORY)
        return connectionBroke("EXAMINE " + folder, broken);
    if (r != MAILIMAP_NO_ERROR || !imap_->imap_selection_info) {
        // A setup written for the server's spelling (as it once had to be) is told the user's.
        auto decoded = decodeFolderName(name);
        // A setup name with '&' runs that decode to something else gets a hint naming the decoded
        // form; a plain ASCII name decodes to itself and gets none.
        std::string hint = decoded && *decoded != name
                               ? " (the setup names folders as you see them: " + *decoded + ")"
                               : "";
        fault("folder " + folder + " cannot be opened" + serverAnswer(imap_) + "; skipped" + hint);
        return false;
    }
    uint32_t validity = imap_->imap_selection_info->sel_uidvalidity;
    uint32_t last = 0;
    bool firstTime = true;
    auto known = state.find(server);
    // The state is keyed by the server's spelling. The last UID carries over only while
    // UIDVALIDITY is unchanged; otherwise the folder starts again from 0 and counts as a first
    // fetch.
    if (known != state.end() && known->second.uidValidity == validity) {
        last = known->second.lastUid;
        firstTime = false;
    } else if (known != state.end()) {
        progress_.note(config_.server + ": " + folder +
                       " was renumbered (new UIDVALIDITY); "
                       "fetched as new");
    }

    std::vector<uint32_t> uids;
    std::map<uint32_t, uint64_t> sizes;
    // The bound on 'last' keeps last + 1 from wrapping; 0 as the upper end of the interval stands
    // for '*'.
    if (imap_->imap_selection_info->sel_exists > 0 && last < UINT32_MAX) {
        clist* result = nullptr;
        r = uidFetch(mailimap_set_new_interval(last + 1, 0), false, &result);
        if (r == MAILIMAP_ERROR_STREAM || r == MAILIMAP_ERROR_MEMORY)
            return connectionBroke("the list of messages of " + folder, broken);
        if (r != MAILIMAP_NO_ERROR) {
            fault("folder " + folder + ": the list of messages was refused" + serverAnswer(imap_) +
                  "; skipped");
            return false;
        }
        eachItem(result, [&](uint32_t uid, mailimap_msg_att_static* item) {
            // A UID range n:* still returns the highest message even when its UID is below n, so
            // such answers are dropped here.
            if (uid <= last) return;
            // Each static item calls back, so UID and size of one message arrive twice; the check
            // keeps one entry, and the sort below handles answers out of order.
            if (uids.empty() || uids.back() != uid) uids.push_back(uid);
            if (item->att_type == MAILIMAP_MSG_ATT_RFC822_SIZE)
                sizes[uid] = item->att_data.att_rfc822_size;
        });
        mailimap_fetch_list_free(result);
    }
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    // Older messages left out of a first fetch are passed over for good.
    uint32_t newLast = last;
    // Example: 50 new UIDs 1..50 with firstFetch 10 keep 41..50 and set newLast to 40, so 1..40
    // are never asked for again; firstFetch 0 takes none and sets newLast to 50.
    if (firstTime && uids.size() > config_.firstFetch) {
        auto keep = uids.end() - static_cast<ptrdiff_t>(config_.firstFetch);
        newLast = *(keep - 1);
        uids.erase(uids.begin(), keep);
    }
    // The lowest UIDs are kept; the rest stay above newLast for the next fetch.
    if (uids.size() > config_.maxPerFetch) uids.resize(config_.maxPerFetch);

    // Made lazily, so a folder from which nothing is taken adds no area.
    size_t area = SIZE_MAX; // made with the folder's first message
    uint64_t got = 0, gone = 0, tooLarge = 0;
    bool refused = false;
    for (size_t i = 0; i < uids.size(); ++i) {
        // Returns without writing this folder's state; fetch then sees the interrupt and drops
        // everything of this server.
        if (interrupted()) return true;
        progress_.step(config_.server, folder, i + 1, uids.size());
        const std::string what = "message " + std::to_string(uids[i]) + " of " + folder;
        auto size = sizes.find(uids[i]);
        // Sizes are known only from the list answer; a message without one is fetched anyway.
        // Advancing newLast past an oversized message means it is never asked for again.
        if (size != sizes.end() && size->second > config_.maxMessageSize) {
            progress_.note(config_.server + ": " + what + " is larger than max-message-size (" +
                           std::to_string(config_.maxMessageSize) +
                           " bytes): passed over, left on the server");
            newLast = uids[i];
            ++tooLarge;
            continue;
        }
        clist* result = nullptr;
        r = uidFetch(mailimap_set_new_single(uids[i]), true, &result);
        if (r == MAILIMAP_ERROR_STREAM || r == MAILIMAP_ERROR_MEMORY)
            return connectionBroke(what, broken);
        if (r != MAILIMAP_NO_ERROR) {
            // Refused for now: it and the messages after it are left for the next fetch, as the
            // state remembers only the highest UID taken.
            fault(what + " refused" + serverAnswer(imap_) + "; left for the next fetch");
            refused = true;
            break;
        }
        std::string message;
        bool found = false;
        eachItem(result, [&](uint32_t uid, mailimap_msg_att_static* item) {
            // Only the first body section counts; one without a body part still counts as found
            // and is stored empty.
            if (uid == uids[i] && item->att_type == MAILIMAP_MSG_ATT_BODY_SECTION && !found) {
                found = true;
                const mailimap_msg_att_body_section* body = item->att_data.att_body_section;
                if (body->sec_body_part)
                    message = toUnixLines(std::string_view(body->sec_body_part, body->sec_length));
            }
        });
        mailimap_fetch_list_free(result);
        // A message expunged since the list was made: nothing to take, ever.
        newLast = uids[i];
        if (!found) {
            ++gone;
            continue;
        }
        if (area == SIZE_MAX) area = packet.addArea(folder, 'b');
        std::string error;
        // A packet failure is treated like a lost connection, so fetch drops all areas of this
        // server.
        if (!packet.addMessage(area, message, error)) {
            fault(error + "; nothing of this server is kept");
            broken = true;
            return false;
        }
        // Keyed by the server's spelling, which markSeen passes to SELECT.
        fetched_[server].push_back(uids[i]);
        ++taken_;
        ++got;
    }
    // Written after a refusal as well: with UIDs 5, 6, 7 and 6 refused, newLast is 5, so 6 and 7
    // are asked for next time.
    newState_[server] = FolderState{validity, newLast};
    std::string counted = std::to_string(got) + " new message(s)";
    if (gone) counted += ", " + std::to_string(gone) + " gone from the server";
    if (tooLarge) counted += ", " + std::to_string(tooLarge) + " too large";
    progress_.note(config_.server + ": " + folder + ": " + counted);
    return !refused;
}

// Folders were opened with EXAMINE, so each is SELECTed again before the UID STORE adds \Seen
// silently to all its UIDs in one command. A failing folder is reported and the others are still
// tried; nothing to do, or no connection, counts as success.
bool MailFetcher::markSeen() {
    if (!config_.markSeen || !imap_) return true;
    bool ok = true;
    for (const auto& [folder, uids] : fetched_) {
        if (uids.empty()) continue;
        int r = mailimap_select(imap_, folder.c_str());
        if (r == MAILIMAP_NO_ERROR) {
            mailimap_set* set = mailimap_set_new_empty();
            for (uint32_t uid : uids)
                mailimap_set_add_single(set, uid);
            mailimap_flag_list* flags = mailimap_flag_list_new_empty();
            mailimap_flag_list_add(flags, mailimap_flag_new_seen());
            mailimap_store_att_flags* store = mailimap_store_att_flags_new_add_flags_silent(flags);
            r = mailimap_uid_store(imap_, set, store);
            mailimap_store_att_flags_free(store);
            mailimap_set_free(set);
        }
        // Reached with the SELECT result when SELECT failed, or with the STORE result.
        if (r != MAILIMAP_NO_ERROR) {
            fault("the fetched messages of " + shownFolderName(folder) +
                  " could not be marked seen" + serverAnswer(imap_));
            ok = false;
        }
    }
    return ok;
}
