// dateParts and monthIndex: the pieces of a Date value that the date order compares.
#pragma once

#include <string_view>

// Day, month and year texts of a date such as "Tue, 05 Jul 1994 10:00" or "5 Jul 94". All three
// are empty when the text does not hold three of them. A four-character year gives its last two.
// The parts point into 'date'.
struct DateParts {
    std::string_view day, month, year;
};
DateParts dateParts(std::string_view date);

// 0 to 11 for a text beginning with a month's first three letters (any case); 12 for any other.
int monthIndex(std::string_view month);
