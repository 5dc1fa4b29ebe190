/*
 * Converts between Unix seconds and calendar dates with integer arithmetic over 400-year eras,
 * then formats RFC 822 and mbox envelope dates from the parts. civilTime splits seconds into days
 * and time of day, rounding the days downward, so moments before 1970 still get a time of day from
 * 0 to 86399. utcSeconds works the other way through daysFromCivil. rfc822Date shifts the moment
 * by the zone before splitting it, so the printed clock shows local time in that zone.
 */
#include "tools/soupgen/MailDate.h"

#include <cstdio>

namespace soupgen {

namespace {

constexpr const char* dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a proleptic Gregorian date (after H. Hinnant's days_from_civil).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Counts years from March, so January and February belong to the previous year and a leap day
    // falls at a year's end.
    y -= m <= 2;
    // Floor division, so negative years fall into the right 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year counted from March 1. Example for 1970-01-01: y = 1969, so era = 4, yoe =
    // 369 and doy = 306; then doe = 135080, and 4 × 146097 + 135080 - 719468 = 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

CivilTime civilTime(int64_t t) {
    // Rounds downward for negative t: t = -1 gives days = -1 and secs = 86399, which is 23:59:59
    // on 1969-12-31.
    int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    int64_t secs = t - days * 86400;
    CivilTime c{};
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    // days % 7 can be negative in C++; adding 11 keeps it in range. days = 0 gives 4, Thursday;
    // days = -1 gives 3, Wednesday.
    c.weekday = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    // Moves day 0 to 0000-03-01, the start of a March-based era.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index from March = 0 to February = 11.
    const int64_t mp = (5 * doy + 2) / 153;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February, months 11 and 12 of a March-based year, belong to the next calendar
    // year.
    c.year = yoe + era * 400 + (c.month <= 2);
    return c;
}

int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string rfc822Date(int64_t utc, int zoneMinutes) {
    CivilTime c = civilTime(utc + int64_t{zoneMinutes} * 60);
    // The sign is printed apart from the hours and minutes, so -300 comes out as "-0500".
    int zone = zoneMinutes < 0 ? -zoneMinutes : zoneMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %lld %02d:%02d:%02d %c%02d%02d",
                  dayNames[c.weekday], c.day, monthNames[c.month - 1],
                  static_cast<long long>(c.year), c.hour, c.minute, c.second,
                  zoneMinutes < 0 ? '-' : '+', zone / 60, zone % 60);
    return text;
}

std::string envelopeDate(int64_t utc) {
    CivilTime c = civilTime(utc);
    char text[64];
    // %2d pads a one-digit day with a blank, as mbox envelope lines do.
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %lld", dayNames[c.weekday],
                  monthNames[c.month - 1], c.day, c.hour, c.minute, c.second,
                  static_cast<long long>(c.year));
    return text;
}

} // namespace soupgen
