// Orders for the packet maker: a mail entry addressed to "UQWK" whose body holds one order a line
// (SUBSCRIBE, UNSUBSCRIBE and CATCHUP with a group, GROUPS, ALLGROUPS, HELP, SHELL with a
// command). Subscriptions change the .newsrc; the lists and the help come back as a message.
#pragma once

#include "sync/Newsrc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Order {
    enum class Kind { subscribe, unsubscribe, catchup, groups, allGroups, help, shell, unknown };
    Kind kind = Kind::unknown;
    std::string argument; // the group or the command
    std::string line;     // the line as written, for reports
};

// Whether the entry is addressed to the packet maker.
bool isOrderEntry(std::string_view entry);

// The orders of the entry's body, blank lines skipped. A group order without a group, or a list
// order with something after it, is unknown.
std::vector<Order> parseOrders(std::string_view entry);

// SUBSCRIBE and UNSUBSCRIBE on the .newsrc; CATCHUP marks 1..'last' read (a group not listed is
// added unsubscribed).
// False when the order does not change the .newsrc.
bool applyOrder(const Order& order, Newsrc& newsrc, uint64_t last = 0);

// The body of the answer to GROUPS: the subscribed groups, one a line.
std::string subscribedGroupsText(const Newsrc& newsrc);

// The body of the answer to HELP.
std::string ordersHelpText();
