// What became of one entry handed to a server.
#pragma once

#include <string>
#include <string_view>

enum class Delivery {
    accepted, // the server took it (or had it already)
    refused,  // refused for good: sending it again would be refused again
    later,    // not now (a temporary answer, no connection): the next send tries again
};

struct DeliveryResult {
    Delivery outcome = Delivery::later;
    std::string answer; // the server's answer or what went wrong; for an accepted mail the
                        // recipients refused, if any
};

// libetpan ends the data it sends with CR LF, dot, CR LF: the message's own last line end would
// make an empty line more.
inline size_t sizeWithoutLastLineEnd(std::string_view message) {
    return !message.empty() && message.back() == '\n' ? message.size() - 1 : message.size();
}
