/*
 * Builds Message-IDs from a UTC timestamp, the process id and eight bytes from getrandom, and
 * derives their domain from the host name. When getrandom cannot fill all eight bytes at once, a
 * process-wide atomic counter fills them instead, least significant byte first.
 */
#include "sys/MessageId.h"

#include <atomic>
#include <cstdio>
#include <sys/random.h>
#include <unistd.h>

std::string newMessageId(std::string_view domain, std::time_t when) {
    std::tm utc{};
    // gmtime_r gives UTC whatever the local zone, formatted as fourteen digits: year, month, day,
    // hour, minute, second.
    gmtime_r(&when, &utc);
    char time[32];
    std::snprintf(time, sizeof time, "%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    unsigned char random[8] = {};
    // GRND_NONBLOCK returns at once rather than waiting for entropy, so a short or failed read
    // takes the fallback.
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // No randomness now: a count keeps the IDs of this process apart, the time and process
        // those of others.
        static std::atomic<unsigned long long> count{0};
        unsigned long long n = ++count;
        for (unsigned char& byte : random) {
            // Count 258 fills bytes 02 01 00 ..., which print as "0201000000000000".
            byte = static_cast<unsigned char>(n);
            n >>= 8;
        }
    }
    static const char hex[] = "0123456789abcdef";
    std::string out = "<" + std::string(time) + "." + std::to_string(::getpid()) + ".";
    for (unsigned char byte : random) {
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out + "@" + std::string(domain) + ">";
}

// Keeps ASCII letters, digits and single dots not at the start, then strips trailing dots:
// "my_host..lan." gives "myhost.lan".
std::string messageIdDomain(std::string_view hostName) {
    std::string out;
    for (char c : hostName)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c == '.' && !out.empty() && out.back() != '.'))
            out += c;
    while (!out.empty() && out.back() == '.')
        out.pop_back();
    return out.empty() ? "localhost" : out;
}

std::string hostDomain() {
    char name[256] = {};
    // One byte is held back so that even a truncated name stays terminated; on failure the empty
    // name gives localhost.
    if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    return messageIdDomain(name);
}
