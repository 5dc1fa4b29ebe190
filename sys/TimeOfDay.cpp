/*
 * Reads the local clock as hour, minute, second and hundredths, through a replaceable function
 * pointer, and measures the milliseconds between two readings, wrapping past midnight.
 */
#include "sys/TimeOfDay.h"

#include <ctime>

TimeOfDay systemTimeOfDay() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TimeOfDay t;
    t.hour = static_cast<uint8_t>(local.tm_hour);
    t.minute = static_cast<uint8_t>(local.tm_min);
    // A leap second shows as 59, as the PC clock never shows 60.
    t.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // tv_nsec is below 10^9, so dividing by 10^7 yields 0 to 99.
    t.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
    return t;
}

TimeOfDay (*currentTimeOfDay)() = systemTimeOfDay;

namespace {
long msSinceMidnight(const TimeOfDay& t) {
    return ((t.hour * 60L + t.minute) * 60L + t.second) * 1000L + t.hundredths * 10L;
}
} // namespace

long elapsedMs(const TimeOfDay& now, const TimeOfDay& start) {
    constexpr long msPerDay = 86400000L;
    long n = msSinceMidnight(now);
    long s = msSinceMidnight(start);
    // For start 23:59:59.00 and now 00:00:01.00, n = 1000 gains a day, giving 2000.
    if (n < s) n += msPerDay;
    return n - s;
}
