/*
 * Decides from a message's raw header whether its body bytes are what the reader is shown, so that
 * a search can scan them directly. fieldValue finds a field by its name, ignoring case, and
 * returns the raw value with any folded lines included. trimmed strips blanks, line ends and
 * trailing semicolons. bodyStoredAsShown applies both to Content-Transfer-Encoding and then to
 * Content-Type.
 */
#include "store/PlainBody.h"

#include "sys/NoCase.h"

namespace {
// The value of a header field, continuation lines included; empty when the header has none.
std::string_view fieldValue(std::string_view header, std::string_view name) {
    size_t at = 0;
    while (at < header.size()) {
        const size_t eol = std::min(header.find('\n', at), header.size());
        const std::string_view line = header.substr(at, eol - at);
        // The first-letter test folds case with bit 0x20 and rejects most lines before the full
        // comparison. The name must not be empty, and the line must have ':' right after the name.
        if (line.size() > name.size() && (line[0] | 0x20) == (name[0] | 0x20) &&
            line[name.size()] == ':' && equalNoCase(line.substr(0, name.size()), name)) {
            size_t end = eol;
            // A following line that starts with a space or tab continues the field, so the value
            // runs to the end of the last such line, newlines included. "Content-Type:
            // text/plain;\n charset=utf-8" gives " text/plain;\n charset=utf-8".
            while (end + 1 < header.size() && (header[end + 1] == ' ' || header[end + 1] == '\t'))
                end = std::min(header.find('\n', end + 1), header.size());
            return header.substr(at + name.size() + 1, end - at - name.size() - 1);
        }
        at = eol + 1;
    }
    return {};
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' ||
                          s.back() == '\n' || s.back() == ';'))
        s.remove_suffix(1);
    return s;
}
} // namespace

bool bodyStoredAsShown(std::string_view header) {
    // Most headers have no MIME field at all: one quick scan tells.
    static const NoCaseFinder content("content-");
    // With no "content-" anywhere, neither field can be present, so the body is plain and both
    // field scans are skipped.
    if (content.find(header) == std::string_view::npos) return true;
    const std::string_view encoding = trimmed(fieldValue(header, "Content-Transfer-Encoding"));
    // A missing encoding counts as 7bit; any other named encoding means the stored bytes are
    // encoded.
    if (!encoding.empty() && !equalNoCase(encoding, "7bit") && !equalNoCase(encoding, "8bit") &&
        !equalNoCase(encoding, "binary"))
        return false;
    const std::string_view type = fieldValue(header, "Content-Type");
    // A Content-Type that is present but blank is treated like none.
    if (trimmed(type).empty()) return true;
    const std::string_view media = trimmed(type.substr(0, type.find(';')));
    if (!equalNoCase(media, "text/plain")) return false;
    const size_t charsetAt = findNoCase(type, "charset=");
    if (charsetAt == std::string_view::npos) return true;
    std::string_view charset = type.substr(charsetAt + 8);
    charset = charset.substr(0, charset.find_first_of(";\r\n"));
    charset = trimmed(charset);
    // Example: text/plain; charset="UTF-8" leaves the quoted "UTF-8" here, which is unquoted to
    // UTF-8 and matches.
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
        charset = charset.substr(1, charset.size() - 2);
    return equalNoCase(charset, "us-ascii") || equalNoCase(charset, "utf-8") ||
           equalNoCase(charset, "utf8");
}
