// Choosing newsgroups without writing the .newsrc by hand: the news server's groups with their
// descriptions, and subscribing and unsubscribing, which rewrite the .newsrc as fetch does.
#pragma once

#include "sync/Newsrc.h"
#include "sync/Progress.h"

#include <string>
#include <string_view>
#include <vector>

struct GroupDescription {
    std::string name;
    std::string description; // empty when the server has none
};

// Whether 'pattern' can go to the server as the one wildmat argument of LIST (no blank, no
// control byte: nothing that could end the command or start another).
bool isWildmatArgument(std::string_view pattern);

// Whether 'name' is a newsgroup name that a .newsrc line can hold: the characters NNTP allows in
// one (no blank, no control byte, none of "!*,?[\]") and no ':'.
bool isGroupName(std::string_view name);

// The lines printed: sorted by name, each description after its name in one column; what the
// server sent shown with its control bytes made visible.
std::string groupListing(std::vector<GroupDescription> groups);

// Subscribes to or unsubscribes from each group; one line of what happened to each in 'report'.
// True when the .newsrc changed.
bool changeSubscriptions(Newsrc& newsrc, const std::vector<std::string>& groups, bool subscribe,
                         std::vector<std::string>& report);

// kelvara-sync groups [PATTERN]. Returns the exit status: 0 done, 2 nothing could be done.
int runGroups(const std::string& configPath, const std::string& pattern, Progress& progress);

// kelvara-sync subscribe|unsubscribe GROUP...: each group to subscribe to is asked for on the news
// server first, and one it lacks is refused. Returns 0 done, 1 some group refused, 2 none done.
int runSubscribe(const std::string& configPath, const std::vector<std::string>& groups,
                 bool subscribe, Progress& progress);
