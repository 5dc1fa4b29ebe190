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

namespace {
// What the server sent, kept by the connection's logger: libetpan keeps an answer's text only,
// without its code.
void keepReceived(newsnntp*, int logType, const char* data, size_t size, void* context) {
    if (logType == MAILSTREAM_LOG_TYPE_DATA_RECEIVED && data)
        static_cast<std::string*>(context)->append(data, size);
}

// The code of the last answer line in what was received.
std::string lastAnswerCode(std::string received) {
    while (!received.empty() && (received.back() == '\r' || received.back() == '\n'))
        received.pop_back();
    const size_t start = received.rfind('\n');
    return received.substr(start == std::string::npos ? 0 : start + 1, 3);
}
} // namespace

DeliveryResult NewsPoster::post(const std::string& article) {
    newsnntp* nntp = connection();
    if (!nntp)
        return {Delivery::later, broken_ ? "the connection to " + config_.server + " broke off"
                                         : "no connection to " + config_.server};
    std::string received;
    newsnntp_set_logger(nntp, keepReceived, &received);
    int r = newsnntp_post(nntp, article.data(), sizeWithoutLastLineEnd(article));
    newsnntp_set_logger(nntp, nullptr, nullptr);
    std::string answer = newsServerText(nntp);
    if (r == NEWSNNTP_NO_ERROR) return {Delivery::accepted, ""};
    // 435, "not wanted", to the article sent: the server has it, as with a "duplicate" below.
    if (r == NEWSNNTP_ERROR_UNEXPECTED_RESPONSE && received.compare(0, 3, "340") == 0 &&
        lastAnswerCode(received) == "435")
        return {Delivery::accepted, ""};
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
