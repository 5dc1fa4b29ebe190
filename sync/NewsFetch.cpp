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
                      newsServerAnswer(nntp_));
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
