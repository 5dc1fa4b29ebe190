/*
 * Checks elapsedMs, which counts milliseconds from a start time of day to a later one, and checks
 * that systemTimeOfDay fills each field within its range.
 */
#include "sys/TimeOfDay.h"

#include <gtest/gtest.h>

namespace {

// Fields are given in the order hour, minute, second, hundredths, and each is narrowed to uint8_t.
TimeOfDay at(int h, int m, int s, int hundredths) {
    return TimeOfDay{static_cast<uint8_t>(h), static_cast<uint8_t>(m), static_cast<uint8_t>(s),
                     static_cast<uint8_t>(hundredths)};
}

TEST(TimeOfDayTest, ElapsedCountsEveryFieldAndCrossesMidnight) {
    struct Case {
        TimeOfDay now, start;
        long expected;
    };
    // One hundredth is 10 ms, and a now earlier than the start counts as the next day. So
    // 00:00:00.05 after 23:59:59.95 is 10 hundredths, or 100 ms, while one hundredth before the
    // start is a whole day of 86400000 ms less 10.
    const Case cases[] = {
        {at(10, 0, 0, 0), at(10, 0, 0, 0), 0},
        {at(10, 0, 0, 1), at(10, 0, 0, 0), 10},
        {at(10, 0, 1, 0), at(10, 0, 0, 99), 10},
        {at(10, 1, 0, 0), at(10, 0, 59, 0), 1000},
        {at(11, 0, 0, 0), at(10, 59, 0, 0), 60000},
        {at(0, 0, 0, 5), at(23, 59, 59, 95), 100},
        {at(9, 59, 59, 99), at(10, 0, 0, 0), 86400000L - 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elapsedMs(c.now, c.start), c.expected);
}

TEST(TimeOfDayTest, SystemClockGivesAValidTimeOfDay) {
    TimeOfDay t = systemTimeOfDay();
    EXPECT_LT(t.hour, 24);
    EXPECT_LT(t.minute, 60);
    EXPECT_LT(t.second, 60);
    EXPECT_LT(t.hundredths, 100);
}

} // namespace
