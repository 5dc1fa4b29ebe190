// The data records of the two header dialogs: fixed-size text fields, each holding a
// NUL-terminated text, in the order of the dialog's input lines.
#pragma once

#include "sys/TextCut.h"

#include <cstring>
#include <string>
#include <string_view>

struct NewsReplyRecord {
    char newsgroups[256];
    char subject[81];
    char followupTo[81];
    char keywords[81];
    char summary[81];
    char replyTo[81];
};

struct MailReplyRecord {
    char to[256];
    char subject[81];
    char keywords[81];
    char summary[81];
    char replyTo[81];
};

// Only char arrays, so the records have no padding: their bytes are the dialog data.
static_assert(sizeof(NewsReplyRecord) == 256 + 5 * 81);
static_assert(sizeof(MailReplyRecord) == 256 + 4 * 81);

// The text of a field (up to its terminator or its end).
template <size_t N> std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Puts 'text' into a field, cut to N - 1 bytes without splitting a UTF-8 character; the rest of
// the field is zeros.
template <size_t N> void setField(char (&field)[N], std::string_view text) {
    const std::string cut = cutText(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, cut.data(), cut.size());
}
