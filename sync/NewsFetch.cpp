#include "sync/NewsFetch.h"

#include "sync/Interrupt.h"
#include "sync/NewsConnection.h"

#include <libetpan/libetpan.h>

#include <algorithm>

namespace {

// A group name that can stand in AREAS and in messages: printable, no blanks.
bool usableGroupName(const std::string& name) {
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

} // namespace

NewsFetcher::~NewsFetcher() {
    closeNewsConnection(nntp_);
}

void NewsFetcher::fault(const std::string& text) {
    progress_.fault(config_.server + ": " + text);
}

bool NewsFetcher::connect(const Login& login) {
    login_ = login;
    nntp_ = openNewsConnection(config_, login, progress_);
    return nntp_ != nullptr;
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
            if (!stopReason_.empty() && !interrupted())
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
    if (r == NEWSNNTP_ERROR_STREAM || r == NEWSNNTP_ERROR_MEMORY)
        return broken(newsStreamFault(nntp_), "GROUP " + group);
    if (r != NEWSNNTP_NO_ERROR || !info) {
        if (r == NEWSNNTP_ERROR_NO_SUCH_NEWS_GROUP)
            fault("group " + group + " does not exist (any more); skipped");
        else
            fault("group " + group + " refused" + newsServerAnswer(nntp_) + "; skipped");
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
    uint64_t n = 0, got = 0, gone = 0, tooLarge = 0;
    for (uint64_t number : wanted) {
        if (interrupted()) return true; // the caller stops and drops it all
        progress_.step(config_.server, group, ++n, wanted.size());
        const std::string what = "article " + std::to_string(number) + " of " + group;
        char* text = nullptr;
        size_t length = 0;
        r = newsnntp_article(nntp_, static_cast<uint32_t>(number), &text, &length);
        if (r == NEWSNNTP_ERROR_STREAM || r == NEWSNNTP_ERROR_MEMORY) {
            StreamFault why = newsStreamFault(nntp_);
            if (why != StreamFault::tooLarge) return broken(why, what);
            // The connection is out of step now: a new one takes up the group again.
            progress_.note(config_.server + ": " + what + " is larger than max-message-size (" +
                           std::to_string(config_.maxMessageSize) +
                           " bytes): passed over, left on the server");
            marks.add(number, number);
            ++tooLarge;
            if (!reopen(group)) return false;
            continue;
        }
        if (r != NEWSNNTP_NO_ERROR) {
            // Cancelled or expired since the GROUP answer: nothing to fetch, ever.
            if (r == NEWSNNTP_ERROR_ARTICLE_NOT_FOUND ||
                r == NEWSNNTP_ERROR_INVALID_ARTICLE_NUMBER) {
                marks.add(number, number);
                ++gone;
            } else {
                // Refused for now: left unmarked for the next fetch.
                fault(what + " refused" + newsServerAnswer(nntp_) + "; left for the next fetch");
                groupFailed = true;
            }
            continue;
        }
        uint64_t nuls = nulBytesInAnswer(nntp_->nntp_stream);
        std::string article = toUnixLines(std::string_view(text, length));
        newsnntp_article_free(text);
        // The protocol library ends a line at a NUL byte: what it left out is said.
        uint64_t kept = static_cast<uint64_t>(std::count(article.begin(), article.end(), '\0'));
        if (nuls > kept)
            progress_.note(config_.server + ": " + what + ": " + std::to_string(nuls - kept) +
                           " NUL byte(s) left out, with the rest of their lines");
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
    std::string counted = std::to_string(got) + " new article(s)";
    if (gone) counted += ", " + std::to_string(gone) + " gone from the server";
    if (tooLarge) counted += ", " + std::to_string(tooLarge) + " too large";
    progress_.note(config_.server + ": " + group + ": " + counted);
    return true;
}

bool NewsFetcher::reopen(const std::string& group) {
    closeNewsConnection(nntp_);
    nntp_ = nullptr;
    if (!connect(login_)) {
        stopReason_ = "no new connection after the article too large";
        return false;
    }
    newsnntp_group_info* info = nullptr;
    int r = newsnntp_group(nntp_, group.c_str(), &info);
    if (info) newsnntp_group_free(info);
    if (r == NEWSNNTP_NO_ERROR) return true;
    if (r == NEWSNNTP_ERROR_STREAM) return broken(newsStreamFault(nntp_), "GROUP " + group);
    stopReason_ = "group " + group + " refused" + newsServerAnswer(nntp_) + " on a new connection";
    return false;
}

bool NewsFetcher::broken(StreamFault why, const std::string& what) {
    stopReason_ =
        why == StreamFault::interrupted ? "" : streamFaultText(why, config_.timeoutSeconds, what);
    return false;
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
