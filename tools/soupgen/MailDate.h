// Dates as mail and news carry them: RFC 822 Date values and the date of an mbox envelope line,
// computed without the C library's time zone so that generated packets come out the same.
#pragma once

#include <cstdint>
#include <string>

namespace soupgen {

// A moment broken into its calendar parts (weekday 0 = Sunday).
struct CivilTime {
    int64_t year;
    int month, day, hour, minute, second, weekday;
};
CivilTime civilTime(int64_t utc);

// Seconds since 1970-01-01 00:00:00 UTC of a UTC date and time (month 1-12).
int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second);

// "Wed, 13 Mar 1996 09:41:07 -0500": the moment as local time in a zone 'zoneMinutes' east of UTC.
std::string rfc822Date(int64_t utc, int zoneMinutes);

// "Wed Mar 13 14:41:07 1996" (the day padded to two columns by a blank), in UTC.
std::string envelopeDate(int64_t utc);

} // namespace soupgen
