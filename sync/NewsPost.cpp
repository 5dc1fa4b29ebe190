#include "sync/NewsPost.h"

#include "sync/NewsConnection.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cctype>

NewsPoster::~NewsPoster() {
    closeNewsConnection(nntp_);
}

newsnntp* NewsPoster::connection() {
    if (broken_) return nullptr;
    if (!tried_) {
        tried_ = true;
        nntp_ = openNewsConnection(config_, login_, progress_);
    }
    return nntp_;
}

DeliveryResult NewsPoster::post(const std::string& article) {
    newsnntp* nntp = connection();
    if (!nntp)
        return {Delivery::later, broken_ ? "the connection to " + config_.server + " broke off"
                                         : "no connection to " + config_.server};
    int r = newsnntp_post(nntp, article.data(), sizeWithoutLastLineEnd(article));
    std::string answer = newsServerText(nntp);
    if (r == NEWSNNTP_NO_ERROR) return {Delivery::accepted, ""};
    if (r == NEWSNNTP_ERROR_STREAM) {
        broken_ = true;
        return {Delivery::later, "the connection to " + config_.server + " broke off"};
    }
    if (r == NEWSNNTP_ERROR_POSTING_FAILED) {
        // The ID is derived from the entry: a server that has it got this very entry before
        // (an answer lost with a connection that broke off).
        std::string lower = answer;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("duplicate") != std::string::npos || answer.rfind("435", 0) == 0)
            return {Delivery::accepted, ""};
        return {Delivery::refused, answer};
    }
    // Posting not allowed now, login needed, the server busy: none of it says the article is bad.
    return {Delivery::later, answer.empty() ? "posting failed" : answer};
}
