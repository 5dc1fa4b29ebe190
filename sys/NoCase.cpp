#include "sys/NoCase.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

std::string_view::size_type findNoCase(std::string_view text, std::string_view key) {
    if (key.empty() || key.size() > text.size()) return std::string_view::npos;
    const char first = upper(key[0]);
    for (std::string_view::size_type pos = 0; pos + key.size() <= text.size(); ++pos) {
        if (upper(text[pos]) != first) continue;
        std::string_view::size_type i = 1;
        while (i < key.size() && upper(text[pos + i]) == upper(key[i]))
            ++i;
        if (i == key.size()) return pos;
    }
    return std::string_view::npos;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

NoCaseFinder::NoCaseFinder(std::string_view key) : key_(key) {
    for (char& c : key_)
        c = upper(c);
}

bool NoCaseFinder::matchesAt(const char* p) const {
    for (size_t i = 0; i < key_.size(); ++i)
        if (upper(p[i]) != key_[i]) return false;
    return true;
}

std::string_view::size_type NoCaseFinder::find(std::string_view text,
                                               std::string_view::size_type from) const {
    const size_t m = key_.size();
    const size_t n = text.size();
    if (m == 0 || from > n || m > n - from) return std::string_view::npos;
    const char* s = text.data();
    size_t i = from;
#if defined(__SSE2__)
    // Candidates are the places where both the first and the last byte of the key agree with
    // the text once bit 0x20 is set on both sides; setting it maps each capital to its small
    // letter, so no real occurrence is passed over. Each candidate is then compared in full.
    const __m128i bit = _mm_set1_epi8(0x20);
    const __m128i first = _mm_set1_epi8(static_cast<char>(key_[0] | 0x20));
    const __m128i last = _mm_set1_epi8(static_cast<char>(key_[m - 1] | 0x20));
    while (i + m - 1 + 16 <= n) {
        __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), bit);
        __m128i b =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + m - 1)), bit);
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const unsigned bitPos = static_cast<unsigned>(__builtin_ctz(mask));
            if (matchesAt(s + i + bitPos)) return i + bitPos;
            mask &= mask - 1;
        }
        i += 16;
    }
#endif
    for (; i + m <= n; ++i)
        if (upper(s[i]) == key_[0] && matchesAt(s + i)) return i;
    return std::string_view::npos;
}
