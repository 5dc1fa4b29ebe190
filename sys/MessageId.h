// Message-IDs for what this machine writes, made when a message is written so that the message
// keeps one identity wherever it is packed: "<TIME.PROCESS.RANDOM@DOMAIN>", the time in UTC to
// the second, the process id, and 64 random bits (with a count when the system gives none).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

std::string newMessageId(std::string_view domain, std::time_t when);

// The right side for this machine: the host name, with anything that is no letter, digit, '-'
// or '.' left out; "localhost" when nothing is left.
std::string hostDomain();

// The same from a given name.
std::string messageIdDomain(std::string_view hostName);
