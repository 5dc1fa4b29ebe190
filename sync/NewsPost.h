// Posting articles to the NNTP server of the setup through libetpan (POST). The connection is
// opened with the first article and not again once it broke off: what is left waits for the
// next send.
#pragma once

#include "sync/Credentials.h"
#include "sync/Delivery.h"
#include "sync/Progress.h"
#include "sync/SyncConfig.h"

#include <string>

struct newsnntp;

class NewsPoster {
  public:
    NewsPoster(const NewsConfig& config, const Login& login, Progress& progress)
        : config_(config), login_(login), progress_(progress) {}
    ~NewsPoster();
    NewsPoster(const NewsPoster&) = delete;
    NewsPoster& operator=(const NewsPoster&) = delete;

    DeliveryResult post(const std::string& article);
    // The open connection for other requests (GROUP, LIST); null when none can be had.
    newsnntp* connection();
    // After a request on connection() failed on the stream: no further use of it.
    void markBroken() { broken_ = true; }

  private:
    const NewsConfig& config_;
    Login login_;
    Progress& progress_;
    newsnntp* nntp_ = nullptr;
    bool tried_ = false;
    bool broken_ = false;
};
