#include "sys/NoCase.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// How common a byte is in mail text, either letter case: 0 for the rarest. Letters in their
// order of frequency in English; blanks, line ends and common punctuation above them, and every
// other byte below them.
int commonness(char c) {
    static const char letters[] = "ZQJXKVBPYGFWMUCLDRHSNIOATE";
    const char u = upper(c);
    if (u >= 'A' && u <= 'Z')
        for (int i = 0; letters[i]; ++i)
            if (letters[i] == u) return 20 + i;
    switch (c) {
    case ' ':
        return 60;
    case '\n':
        return 50;
    case '.':
    case ',':
    case '-':
    case '>':
        return 46;
    }
    return c >= '0' && c <= '9' ? 18 : 10;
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
    // The rarest byte, then the rarest other one (a key of one byte value scans for it twice).
    for (size_t i = 1; i < key_.size(); ++i)
        if (commonness(key_[i]) < commonness(key_[rare1_])) rare1_ = i;
    rare2_ = rare1_;
    for (size_t i = 0; i < key_.size(); ++i)
        if (key_[i] != key_[rare1_] &&
            (key_[rare2_] == key_[rare1_] || commonness(key_[i]) < commonness(key_[rare2_])))
            rare2_ = i;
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
    // Candidates are the places where the key's two rarest bytes agree with the text once bit
    // 0x20 is set on both sides; setting it maps each capital to its small letter, so no real
    // occurrence is passed over. Each candidate is then compared in full.
    const __m128i bit = _mm_set1_epi8(0x20);
    const __m128i first = _mm_set1_epi8(static_cast<char>(key_[rare1_] | 0x20));
    const __m128i last = _mm_set1_epi8(static_cast<char>(key_[rare2_] | 0x20));
    while (i + m - 1 + 16 <= n) {
        __m128i a =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + rare1_)), bit);
        __m128i b =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + rare2_)), bit);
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
