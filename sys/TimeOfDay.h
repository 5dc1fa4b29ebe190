// The time of day as the PC clock gives it (hours, minutes, seconds, hundredths), with a clock
// that tests can replace, and the time between two readings counted across midnight.
#pragma once

#include <cstdint>

struct TimeOfDay {
    uint8_t hour = 0;       // 0 to 23
    uint8_t minute = 0;     // 0 to 59
    uint8_t second = 0;     // 0 to 59
    uint8_t hundredths = 0; // 0 to 99
};

// Reads the local time of day from the system clock.
TimeOfDay systemTimeOfDay();

// The clock every time-of-day reading goes through; systemTimeOfDay unless a test replaced it.
extern TimeOfDay (*currentTimeOfDay)();

// Milliseconds from 'start' to 'now'; a 'now' earlier in the day than 'start' is taken to be
// on the next day, so a span across midnight stays small.
long elapsedMs(const TimeOfDay& now, const TimeOfDay& start);
