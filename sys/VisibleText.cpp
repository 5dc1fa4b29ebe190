#include "sys/VisibleText.h"

#include <cstdio>

namespace {
// The length of the well-formed UTF-8 character at the start of 'text' and its code point; 0
// when the bytes there are not one.
size_t utf8Character(std::string_view text, char32_t& cp) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b = byte(0);
    size_t n;
    char32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool isControl(char32_t cp) {
    return (cp < 0x20 && cp != '\n' && cp != '\t') || (cp >= 0x7F && cp < 0xA0);
}

// Calls 'keep' for each well-formed character that is no control, 'replace' for every other.
template <class Keep, class Replace> void walk(std::string_view text, Keep keep, Replace replace) {
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        size_t n = utf8Character(text.substr(i), cp);
        if (n == 0 || isControl(cp)) {
            replace(n == 0 ? 1 : n);
            i += n == 0 ? 1 : n;
        } else {
            keep(text.substr(i, n), cp);
            i += n;
        }
    }
}
} // namespace

std::string visibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    walk(
        text, [&](std::string_view c, char32_t) { out += c; }, [&](size_t) { out += '?'; });
    return out;
}

bool hasControlBytes(std::string_view text) {
    bool found = false;
    walk(
        text, [&](std::string_view, char32_t cp) { found = found || cp == '\n' || cp == '\t'; },
        [&](size_t) { found = true; });
    return found;
}

std::string nameList(const std::vector<std::string>& names, size_t room) {
    std::string list;
    size_t shown = 0;
    for (const auto& n : names) {
        std::string clean;
        walk(
            n,
            [&](std::string_view c, char32_t cp) { clean += cp == '\n' || cp == '\t' ? "?" : c; },
            [&](size_t) { clean += '?'; });
        if (clean.size() > 60) {
            // Cut at a character boundary: continuation bytes are 10xxxxxx.
            size_t cut = 57;
            while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
                --cut;
            clean = clean.substr(0, cut) + "...";
        }
        if (!list.empty() && list.size() + clean.size() > room) break;
        list += (list.empty() ? "" : ", ") + clean;
        ++shown;
    }
    if (shown < names.size()) {
        // One format string: a short literal appended is built from immediates in the code,
        // where its cut-off pieces read as misspelt words.
        char rest[40];
        std::snprintf(rest, sizeof rest, " and %zu more", names.size() - shown);
        list += rest;
    }
    return list;
}
