// Fetching new articles from an NNTP server through libetpan: every subscribed group of the
// .newsrc is asked for the articles not marked read, which become one rnews area per group.
// The read marks to add are kept until the packet is in place.
#pragma once

#include "sync/Credentials.h"
#include "sync/Newsrc.h"
#include "sync/PacketBuilder.h"
#include "sync/Progress.h"
#include "sync/StreamGuard.h"
#include "sync/SyncConfig.h"

#include <cstdint>
#include <map>
#include <string>

struct newsnntp;

class NewsFetcher {
  public:
    NewsFetcher(const NewsConfig& config, Progress& progress)
        : config_(config), progress_(progress) {}
    ~NewsFetcher();
    NewsFetcher(const NewsFetcher&) = delete;
    NewsFetcher& operator=(const NewsFetcher&) = delete;

    enum class Outcome { done, partly, failed };
    // Reads every subscribed group of 'newsrc' and adds the articles to the packet.
    Outcome fetch(const Login& login, const Newsrc& newsrc, PacketBuilder& packet);
    uint64_t taken() const { return taken_; }
    // Puts the read marks of what was taken into 'newsrc'; true when anything changed.
    bool commit(Newsrc& newsrc) const;

  private:
    bool connect(const Login& login);
    // False when the connection broke or the packet cannot be written ('stopReason_' says).
    bool fetchGroup(const NewsrcLine& line, PacketBuilder& packet, bool& groupFailed);
    void fault(const std::string& text);
    // A new connection in 'group' after the last one was dropped. False with 'stopReason_' set.
    bool reopen(const std::string& group);
    // Says why the answer to 'what' failed in 'stopReason_' (empty when interrupted); false.
    bool broken(StreamFault why, const std::string& what);

    const NewsConfig& config_;
    Progress& progress_;
    newsnntp* nntp_ = nullptr;
    std::map<std::string, ArticleRanges> marks_;
    std::string stopReason_;
    Login login_;
    uint64_t taken_ = 0;
};
