// What became of one entry handed to a server.
#pragma once

#include <string>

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
