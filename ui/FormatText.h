// printf-style formatting into a std::string, for the views that take a format and arguments.
#pragma once

#include <cstdarg>
#include <string>

std::string formatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same for the arguments of a variadic caller; leaves 'ap' to the caller's va_end.
std::string vformatText(const char* fmt, va_list ap) __attribute__((format(printf, 1, 0)));
