/*
 * Serves the groups, subscribe and unsubscribe commands against the news server of sync.conf. Each
 * command loads the configuration with loadConfig, which insists on a [news] section. runGroups
 * connects with the setup's login, lists the active groups, adds the descriptions when the server
 * gives them, and prints the result one note a line through groupListing. runSubscribe locks the
 * state and then the .newsrc, checks each newly subscribed group with a GROUP command, and
 * rewrites the .newsrc only when changeSubscriptions changed it. Text from the server and names
 * from the user pass through shown before they are printed.
 */
#include "sync/Groups.h"

#include "sync/Credentials.h"
#include "sync/NewsConnection.h"
#include "sync/Orders.h"
#include "sync/SyncConfig.h"
#include "sync/SyncState.h"
#include "sys/AtomicFile.h"
#include "sys/VisibleText.h"
#include "sys/WholeFile.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Server text on one line: control bytes made visible, tabs as blanks.
std::string shown(std::string_view text) {
    // Any tab or line feed visibleText leaves is replaced, so one entry keeps to one line and one
    // column.
    std::string out = visibleText(text);
    std::replace(out.begin(), out.end(), '\t', ' ');
    std::replace(out.begin(), out.end(), '\n', '?');
    return out;
}

std::optional<SyncConfig> loadConfig(const std::string& configPath, Progress& progress) {
    std::string text;
    if (!readWholeFile(configPath, text)) {
        progress.fault("cannot read " + configPath + ": " + std::strerror(errno));
        return std::nullopt;
    }
    std::string error;
    auto config = parseSyncConfig(text, error);
    if (!config) {
        progress.fault(configPath + ": " + error);
        return std::nullopt;
    }
    if (!config->news.present) {
        progress.fault(configPath + " names no news server ([news])");
        return std::nullopt;
    }
    return config;
}

newsnntp* connect(const SyncConfig& config, const std::string& configPath, Progress& progress) {
    std::string error;
    auto login = resolveLogin(config.news, configPath, error);
    if (!login) {
        progress.fault(config.news.server + ": " + error);
        return nullptr;
    }
    return openNewsConnection(config.news, *login, progress);
}

// The server's answer after a fault, made safe to print.
std::string answerOf(newsnntp* nntp, int r) {
    // A broken stream gives a fixed note; any other fault shows the server's last answer through
    // shown.
    return r == NEWSNNTP_ERROR_STREAM ? " (the connection broke off)"
                                      : shown(newsServerAnswer(nntp));
}

} // namespace

bool isWildmatArgument(std::string_view pattern) {
    return !pattern.empty() && !hasControlBytes(pattern) &&
           pattern.find(' ') == std::string_view::npos;
}

bool isGroupName(std::string_view name) {
    return !name.empty() && !hasControlBytes(name) &&
           name.find_first_of(" !*,?[\\]:") == std::string_view::npos;
}

std::string groupListing(std::vector<GroupDescription> groups) {
    std::sort(groups.begin(), groups.end(),
              [](const GroupDescription& a, const GroupDescription& b) { return a.name < b.name; });
    // The descriptions start in one column unless a long name would push them far right.
    constexpr size_t widest = 32;
    // column is the longest name of at most 32 characters. Longer names are left out and get just
    // two blanks. Example: names of 10 and 40 characters give column 10, and both names are
    // followed by two blanks.
    size_t column = 0;
    for (auto& g : groups) {
        // Lengths are measured after shown, so the column fits the printed text.
        g.name = shown(g.name);
        g.description = shown(g.description);
        if (g.name.size() <= widest) column = std::max(column, g.name.size());
    }
    std::string out;
    for (const auto& g : groups) {
        out += g.name;
        // A group without a description gets no trailing blanks.
        if (!g.description.empty())
            out += std::string(g.name.size() < column ? column - g.name.size() : 0, ' ') + "  " +
                   g.description;
        out += '\n';
    }
    return out;
}

bool changeSubscriptions(Newsrc& newsrc, const std::vector<std::string>& groups, bool subscribe,
                         std::vector<std::string>& report) {
    bool changed = false;
    for (const std::string& group : groups) {
        Order order;
        order.kind = subscribe ? Order::Kind::subscribe : Order::Kind::unsubscribe;
        order.argument = group;
        // When applyOrder returns false, the report reads "subscribed already" or "not
        // subscribed", and the .newsrc counts as unchanged for that group.
        if (applyOrder(order, newsrc)) {
            changed = true;
            report.push_back((subscribe ? "subscribed to " : "unsubscribed from ") + group);
        } else {
            report.push_back(group + (subscribe ? ": subscribed already" : ": not subscribed"));
        }
    }
    return changed;
}

int runGroups(const std::string& configPath, const std::string& pattern, Progress& progress) {
    // An empty pattern asks for all groups and sends no argument (a null wildmat).
    if (!pattern.empty() && !isWildmatArgument(pattern)) {
        progress.fault("'" + shown(pattern) +
                       "' is no pattern (blanks and control characters "
                       "cannot be sent)");
        return 2;
    }
    auto config = loadConfig(configPath, progress);
    if (!config) return 2;
    const std::string& server = config->news.server;
    newsnntp* nntp = connect(*config, configPath, progress);
    if (!nntp) return 2;
    const char* wildmat = pattern.empty() ? nullptr : pattern.c_str();
    progress.step(server, "the list of groups", 0, 0);
    clist* active = nullptr;
    int r = newsnntp_list_active(nntp, wildmat, &active);
    if (r != NEWSNNTP_NO_ERROR) {
        progress.fault(server + ": no list of groups" + answerOf(nntp, r));
        closeNewsConnection(nntp);
        return 2;
    }
    std::map<std::string, std::string> described;
    std::vector<GroupDescription> groups;
    for (clistiter* i = clist_begin(active); i; i = clist_next(i)) {
        auto* g = static_cast<newsnntp_group_info*>(clist_content(i));
        // An entry without a name is skipped.
        if (g->grp_name) groups.push_back({g->grp_name, ""});
    }
    // The names are copied into 'groups', so the list can be freed before the next command.
    newsnntp_list_active_free(active);
    // Descriptions are an extra some servers do not keep: the names alone then.
    clist* descriptions = nullptr;
    r = newsnntp_list_newsgroups(nntp, wildmat, &descriptions);
    // Any failure other than a broken stream, such as a server without LIST NEWSGROUPS, leaves the
    // names undescribed. Only a broken connection stops the command.
    if (r == NEWSNNTP_NO_ERROR) {
        for (clistiter* i = clist_begin(descriptions); i; i = clist_next(i)) {
            auto* d = static_cast<newsnntp_group_description*>(clist_content(i));
            // A later description of the same group replaces an earlier one.
            if (d->grp_name && d->grp_description) described[d->grp_name] = d->grp_description;
        }
        newsnntp_list_newsgroups_free(descriptions);
    } else if (r == NEWSNNTP_ERROR_STREAM) {
        progress.fault(server + ": no descriptions of the groups" + answerOf(nntp, r));
        closeNewsConnection(nntp);
        return 2;
    }
    closeNewsConnection(nntp);
    for (GroupDescription& g : groups)
        if (auto it = described.find(g.name); it != described.end()) g.description = it->second;
    // Finding no group is not a fault: the status is 0.
    if (groups.empty()) {
        progress.note(pattern.empty() ? server + " has no groups"
                                      : "no group of " + server + " matches " + shown(pattern));
        return 0;
    }
    // One note a line: a note shows a line feed inside it as '?'.
    const std::string listing = groupListing(std::move(groups));
    // The last line ends in '\n', so start reaches the size after it and the loop ends without an
    // empty note.
    for (size_t start = 0, end; start < listing.size(); start = end + 1) {
        end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        progress.note(listing.substr(start, end - start));
    }
    return 0;
}

int runSubscribe(const std::string& configPath, const std::vector<std::string>& groups,
                 bool subscribe, Progress& progress) {
    // Every name is checked before anything is locked or read, so a single bad name refuses the
    // whole command.
    for (const std::string& group : groups) {
        if (!isGroupName(group)) {
            progress.fault("'" + shown(group) + "' is no newsgroup name: nothing changed");
            return 2;
        }
    }
    auto config = loadConfig(configPath, progress);
    if (!config) return 2;
    std::string stateDir = stateDirectory(configPath);
    DirectoryLock stateLock;
    // The state lock is taken before the .newsrc lock, in the same order as in fetch.
    if (!lockState(stateLock, stateDir, progress)) return 2;
    // A linked .newsrc (a dotfile manager's) is rewritten where it lies, under its own lock.
    const std::string path = resolvedPath(newsrcPath(*config, stateDir));
    DirectoryLock newsrcLock;
    if (!lockNewsrc(newsrcLock, path, progress)) return 2;
    std::string text;
    // A .newsrc that does not exist yet is not a fault: the first subscription that changes it
    // writes it.
    if (!readWholeFile(path, text) && errno != ENOENT) {
        progress.fault("cannot read " + path + ": " + std::strerror(errno));
        return 2;
    }
    Newsrc newsrc = Newsrc::parse(text);

    // A group is asked for on the server before it goes into the .newsrc, so that a mistyped
    // name is not fetched in vain from then on.
    std::vector<std::string> taken;
    int refused = 0;
    if (subscribe) {
        newsnntp* nntp = nullptr;
        for (const std::string& group : groups) {
            const NewsrcLine* line = newsrc.find(group);
            // A group subscribed already needs no server check. It goes into 'taken' so that the
            // report says it was subscribed already.
            if (line && line->subscribed) {
                taken.push_back(group);
                continue;
            }
            // The connection is opened only for the first group that needs checking, then used for
            // the rest.
            if (!nntp && !(nntp = connect(*config, configPath, progress))) {
                progress.fault("nothing changed");
                return 2;
            }
            newsnntp_group_info* info = nullptr;
            int r = newsnntp_group(nntp, group.c_str(), &info);
            // Only the answer code matters, so the group info is freed at once.
            if (info) newsnntp_group_free(info);
            if (r == NEWSNNTP_NO_ERROR) {
                taken.push_back(group);
            } else if (r == NEWSNNTP_ERROR_NO_SUCH_NEWS_GROUP) {
                progress.fault(group + ": no such group on " + config->news.server);
                ++refused;
            } else {
                // Any other failure means the server cannot be asked, so the command ends with the
                // .newsrc unwritten.
                progress.fault(config->news.server + ": " + group + answerOf(nntp, r) +
                               ": nothing changed");
                closeNewsConnection(nntp);
                return 2;
            }
        }
        closeNewsConnection(nntp);
    } else {
        // Unsubscribing needs no server. Every named group goes on, and a group not subscribed is
        // reported as such.
        taken = groups;
    }

    std::vector<std::string> report;
    bool changed = changeSubscriptions(newsrc, taken, subscribe, report);
    // The report is printed only after a successful write, or when nothing needed writing.
    if (changed && writeFileAtomically(path, newsrc.text()) != WriteResult::ok) {
        progress.fault("cannot write " + path + ": " + std::strerror(errno) + ": nothing changed");
        return 2;
    }
    for (const std::string& line : report)
        progress.note(line);
    // Example: three groups asked and one refused gives 1. All refused leaves 'taken' empty and
    // gives 2.
    if (refused == 0) return 0;
    return taken.empty() ? 2 : 1;
}
