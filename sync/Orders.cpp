#include "sync/Orders.h"

#include "sync/OutgoingMessage.h"
#include "sys/Blanks.h"
#include "sys/NoCase.h"

bool isOrderEntry(std::string_view entry) {
    auto to = headerField(entry, "To");
    return to && equalNoCase(*to, "UQWK");
}

std::vector<Order> parseOrders(std::string_view entry) {
    std::vector<Order> orders;
    std::string_view body = messageBody(entry);
    size_t p = 0;
    while (p < body.size()) {
        size_t end = body.find('\n', p);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = trimBlanks(body.substr(p, end - p));
        p = end + 1;
        if (line.empty()) continue;
        size_t blank = line.find_first_of(" \t");
        std::string_view word = line.substr(0, blank);
        std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : trimBlanks(line.substr(blank));
        Order order;
        order.line = line;
        using K = Order::Kind;
        static const struct {
            const char* word;
            K kind;
            bool argument;
        } words[] = {{"SUBSCRIBE", K::subscribe, true}, {"UNSUBSCRIBE", K::unsubscribe, true},
                     {"CATCHUP", K::catchup, true},     {"SHELL", K::shell, true},
                     {"GROUPS", K::groups, false},      {"ALLGROUPS", K::allGroups, false},
                     {"HELP", K::help, false}};
        for (const auto& w : words)
            if (equalNoCase(word, w.word) && w.argument == !rest.empty()) {
                order.kind = w.kind;
                order.argument = rest;
            }
        // A group name is one word.
        if ((order.kind == K::subscribe || order.kind == K::unsubscribe ||
             order.kind == K::catchup) &&
            order.argument.find_first_of(" \t") != std::string::npos) {
            order.kind = K::unknown;
            order.argument.clear();
        }
        orders.push_back(std::move(order));
    }
    return orders;
}

bool applyOrder(const Order& order, Newsrc& newsrc, uint64_t last) {
    NewsrcLine* line = newsrc.find(order.argument);
    switch (order.kind) {
    case Order::Kind::subscribe:
        if (line && line->subscribed) return false;
        if (line) {
            line->subscribed = true;
        } else {
            NewsrcLine added;
            added.group = order.argument;
            added.subscribed = true;
            newsrc.lines().push_back(std::move(added));
        }
        return true;
    case Order::Kind::unsubscribe:
        if (!line || !line->subscribed) return false;
        line->subscribed = false;
        return true;
    case Order::Kind::catchup:
        if (last == 0) return false;
        if (!line) {
            NewsrcLine added;
            added.group = order.argument;
            newsrc.lines().push_back(std::move(added));
            line = &newsrc.lines().back();
        }
        line->read.add(1, last);
        return true;
    default:
        return false;
    }
}

std::string subscribedGroupsText(const Newsrc& newsrc) {
    std::string out;
    for (const NewsrcLine& line : newsrc.lines())
        if (line.isGroup() && line.subscribed) out += line.group + "\n";
    return out.empty() ? "(no group is subscribed)\n" : out;
}

std::string ordersHelpText() {
    return "Orders kelvara-sync carries out, one a line in a message to UQWK:\n"
           "\n"
           "SUBSCRIBE group     fetch the group from now on\n"
           "UNSUBSCRIBE group   fetch it no more\n"
           "CATCHUP group       mark every article of the group read\n"
           "GROUPS              the list of the subscribed groups\n"
           "ALLGROUPS           the list of every group of the news server\n"
           "HELP                this text\n"
           "\n"
           "SHELL is refused: a packet never runs a command.\n";
}
