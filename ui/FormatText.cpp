/*
 * Formats printf-style into a std::string in two passes. The first pass measures the length on a
 * copy of the arguments; the second writes into a string of exactly that size.
 */
#include "ui/FormatText.h"

#include <cstdio>

std::string vformatText(const char* fmt, va_list ap) {
    va_list copy;
    // A va_list can be walked only once, so measuring uses a copy and keeps 'ap' for the real
    // pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A negative length (a formatting error) gives an empty string.
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra byte is for the NUL that vsnprintf writes; a std::string has room for it at
    // data()[size()].
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap);
    return s;
}

std::string formatText(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformatText(fmt, ap);
    va_end(ap);
    return s;
}
