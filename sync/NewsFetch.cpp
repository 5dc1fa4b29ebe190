#include "sync/NewsFetch.h"

#include "sync/CertificateCheck.h"
#include "sync/Interrupt.h"
#include "sync/StreamGuard.h"

#include <libetpan/libetpan.h>

#include <algorithm>

namespace {

void setServerName(struct mailstream_ssl_context* ctx, void* host) {
    mailstream_ssl_set_server_name(ctx, static_cast<char*>(host));
}

// A group name that can stand in AREAS and in messages: printable, no blanks.
bool usableGroupName(const std::string& name) {
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

std::string serverAnswer(newsnntp* nntp) {
    std::string text = nntp && nntp->nntp_response ? nntp->nntp_response : "";
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text.empty() ? "" : " (" + text + ")";
}

} // namespace

NewsFetcher::~NewsFetcher() {
    if (nntp_) {
        if (nntp_->nntp_stream) newsnntp_quit(nntp_);
        newsnntp_free(nntp_);
    }
}

void NewsFetcher::fault(const std::string& text) {
    progress_.fault(config_.server + ": " + text);
}

bool NewsFetcher::connect(const Login& login) {
    nntp_ = newsnntp_new(0, nullptr);
    if (!nntp_) {
        fault("out of memory");
        return false;
    }
    newsnntp_set_timeout(nntp_, config_.timeoutSeconds);
    uint16_t port = effectivePort(config_, false);
    progress_.step(config_.server, "connecting", 0, 0);
    std::string host = config_.server;
    int r = config_.security == Security::tls
                ? newsnntp_ssl_connect_with_callback(nntp_, host.c_str(), port, setServerName,
                                                     host.data())
                : newsnntp_socket_connect(nntp_, host.c_str(), port);
    if (r != NEWSNNTP_NO_ERROR) {
        // No answer was read: the library's answer text is not set.
        fault("cannot connect to port " + std::to_string(port) +
              (r == NEWSNNTP_ERROR_SSL ? " (TLS failed)" : ""));
        return false;
    }
    if (config_.security == Security::tls) {
        std::string error;
        if (!checkServerCertificate(nntp_->nntp_stream, host, config_.caFile, error)) {
            fault("refused: " + error);
            return false;
        }
    }
    endOfStreamIsError(nntp_->nntp_stream);
    // Servers that serve readers only answer it with an error; that is fine.
    newsnntp_mode_reader(nntp_);
    if (!login.user.empty()) {
        r = newsnntp_authinfo_username(nntp_, login.user.c_str());
        if (r == NEWSNNTP_WARNING_REQUEST_AUTHORIZATION_PASSWORD)
            r = newsnntp_authinfo_password(nntp_, login.password.c_str());
        if (r != NEWSNNTP_NO_ERROR) {
            fault("login as " + login.user + " refused" +
                  (r == NEWSNNTP_ERROR_STREAM ? "" : serverAnswer(nntp_)));
            return false;
        }
    }
    return true;
}

NewsFetcher::Outcome NewsFetcher::fetch(const Login& login, const Newsrc& newsrc,
                                        PacketBuilder& packet) {
    size_t checkpoint = packet.areaCount();
    auto failed = [&] {
        packet.dropAreasFrom(checkpoint);
        marks_.clear();
        taken_ = 0;
        return Outcome::failed;
    };
    if (!connect(login)) return failed();
    bool someFailed = false;
    for (const NewsrcLine& line : newsrc.lines()) {
        if (!line.isGroup() || !line.subscribed) continue;
        if (interrupted()) return failed();
        bool groupFailed = false;
        if (!fetchGroup(line, packet, groupFailed)) {
            fault(stopReason_ + "; nothing of this server is kept");
            return failed();
        }
        someFailed |= groupFailed;
    }
    if (interrupted()) return failed();
    return someFailed ? Outcome::partly : Outcome::done;
}

bool NewsFetcher::fetchGroup(const NewsrcLine& line, PacketBuilder& packet, bool& groupFailed) {
    const std::string& group = line.group;
    if (!usableGroupName(group)) {
        fault("group name with blanks or control characters skipped");
        groupFailed = true;
        return true;
    }
    progress_.step(config_.server, group, 0, 0);
    newsnntp_group_info* info = nullptr;
    int r = newsnntp_group(nntp_, group.c_str(), &info);
    auto broken = [&] {
        stopReason_ = "the connection broke off in " + group;
        return false;
    };
    if (r == NEWSNNTP_ERROR_STREAM) return broken();
    if (r != NEWSNNTP_NO_ERROR || !info) {
        if (r == NEWSNNTP_ERROR_NO_SUCH_NEWS_GROUP)
            fault("group " + group + " does not exist (any more); skipped");
        else
            fault("group " + group + " refused" + serverAnswer(nntp_) + "; skipped");
        groupFailed = true;
        return true;
    }
    uint64_t first = info->grp_first, last = info->grp_last, count = info->grp_count;
    newsnntp_group_free(info);
    if (count == 0 || last == 0 || last < first) return true;
    if (first == 0) first = 1;

    ArticleRanges marks;
    std::vector<uint64_t> wanted;
    if (line.read.empty()) {
        // A group read for the first time: only its newest articles.
        uint64_t start =
            last - first + 1 > config_.firstFetch ? last - config_.firstFetch + 1 : first;
        if (start > 1) marks.add(1, start - 1);
        if (start <= last) wanted = ArticleRanges().missing(start, last, config_.maxPerFetch);
    } else {
        // Articles below the first one are gone for good.
        if (first > 1) marks.add(1, first - 1);
        wanted = line.read.missing(first, last, config_.maxPerFetch);
    }

    size_t area = SIZE_MAX;
    uint64_t n = 0, got = 0;
    for (uint64_t number : wanted) {
        if (interrupted()) return true; // the caller stops and drops it all
        progress_.step(config_.server, group, ++n, wanted.size());
        char* text = nullptr;
        size_t length = 0;
        r = newsnntp_article(nntp_, static_cast<uint32_t>(number), &text, &length);
        if (r == NEWSNNTP_ERROR_STREAM) return broken();
        if (r != NEWSNNTP_NO_ERROR) {
            // Cancelled or expired since the GROUP answer: nothing to fetch, ever.
            if (r == NEWSNNTP_ERROR_ARTICLE_NOT_FOUND || r == NEWSNNTP_ERROR_INVALID_ARTICLE_NUMBER)
                marks.add(number, number);
            else
                fault("article " + std::to_string(number) + " of " + group + " refused" +
                      serverAnswer(nntp_));
            continue;
        }
        std::string article = toUnixLines(std::string_view(text, length));
        newsnntp_article_free(text);
        if (area == SIZE_MAX) area = packet.addArea(group, 'u');
        std::string error;
        if (!packet.addMessage(area, article, error)) {
            stopReason_ = error;
            return false;
        }
        marks.add(number, number);
        ++taken_;
        ++got;
    }
    if (!marks.empty()) {
        ArticleRanges& all = marks_[group];
        for (const auto& [lo, hi] : marks.ranges())
            all.add(lo, hi);
    }
    progress_.note(config_.server + ": " + group + ": " + std::to_string(got) + " new article(s)");
    return true;
}

bool NewsFetcher::commit(Newsrc& newsrc) const {
    bool changed = false;
    for (const auto& [group, ranges] : marks_) {
        NewsrcLine* line = newsrc.find(group);
        if (!line) continue;
        for (const auto& [lo, hi] : ranges.ranges())
            line->read.add(lo, hi);
        changed = true;
    }
    return changed;
}
