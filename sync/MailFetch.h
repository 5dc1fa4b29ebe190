// Fetching new mail from an IMAP server through libetpan: the folders are opened read-only,
// messages newer than the UID last taken are read with BODY.PEEK (so nothing is marked), and
// \Seen is set only on request once the packet is in place.
#pragma once

#include "sync/Credentials.h"
#include "sync/MailState.h"
#include "sync/PacketBuilder.h"
#include "sync/Progress.h"
#include "sync/SyncConfig.h"

#include <map>
#include <string>
#include <vector>

struct mailimap;
struct mailimap_set;
struct clist_s;
typedef struct clist_s clist;

class MailFetcher {
  public:
    MailFetcher(const MailConfig& config, Progress& progress)
        : config_(config), progress_(progress) {}
    ~MailFetcher();
    MailFetcher(const MailFetcher&) = delete;
    MailFetcher& operator=(const MailFetcher&) = delete;

    enum class Outcome {
        done,   // every folder was read
        partly, // some folders failed (reported); the others were read
        failed, // nothing was read (reported); the packet holds nothing of this server
    };
    // Connects, logs in and appends the new messages of each folder to an area of the packet
    // named after the folder. 'state' is what was fetched before; the new state is kept for
    // commit().
    Outcome fetch(const Login& login, const MailState& state, PacketBuilder& packet);
    // Messages taken.
    uint64_t taken() const { return taken_; }
    const MailState& newState() const { return newState_; }
    // After the packet is in place: marks the fetched messages \Seen when the setup asks for it.
    // False when that failed (reported).
    bool markSeen();
    // Connects and logs in (reported when it fails); the connection, for what sends to the
    // same server.
    bool connect(const Login& login);
    mailimap* connection() const { return imap_; }

  private:
    bool fetchFolder(const std::string& name, const MailState& state, PacketBuilder& packet,
                     bool& broken);
    void fault(const std::string& text);
    // One UID FETCH of the UIDs of 'set' (which it frees): their UIDs, and their whole text
    // (BODY.PEEK[], leaving \Seen alone) when asked.
    int uidFetch(mailimap_set* set, bool withText, clist** result);
    // Reports a connection lost in the answer to 'what' (silent when interrupted); always false,
    // for the caller to return.
    bool connectionBroke(const std::string& what, bool& broken);

    const MailConfig& config_;
    Progress& progress_;
    mailimap* imap_ = nullptr;
    MailState newState_;
    std::map<std::string, std::vector<uint32_t>> fetched_;
    uint64_t taken_ = 0;
};
