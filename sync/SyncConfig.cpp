/*
 * Turns the text of sync.conf into a SyncConfig, one line at a time. Each line is trimmed and
 * loses its trailing comment. It then either opens a section or is split at its first '=' into a
 * key and a value, which go to the section that is open. Keys shared by [mail], [news] and [smtp]
 * pass through serverSetting, and each section's own keys are tried after it. A bad value leaves a
 * fault text that parseSyncConfig reports as "line N: ..." at the first fault; whole-file checks
 * follow the last line. The home expansion, the default setup path and the default ports are
 * computed here too.
 */
#include "sync/SyncConfig.h"

#include "sync/ImapFolderName.h"
#include "sync/SentCopies.h"
#include "sys/Blanks.h"

#include <cstdlib>
#include <limits>

namespace {

// Takes decimal digits only: no sign, no blanks, no empty text. 'out' is written only on success,
// so a caller's default survives a refused value.
bool parseNumber(std::string_view s, uint64_t max, uint64_t& out) {
    if (s.empty()) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Refuses before v * 10 + d could pass 'max', so nothing overflows. With max 65535,
        // "65535" passes at v 6553, d 5, since (65535 - 5) / 10 is 6553. "65536" fails there,
        // since (65535 - 6) / 10 is 6552.
        if (v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// A size in bytes, 1 KiB to 1 GiB: a number, with K or M after it for KiB or MiB.
bool parseSize(std::string_view s, uint64_t& out) {
    // Only K and M, in either case, are taken as units. "64K" gives 64 * 1024 = 65536. A bare
    // number counts in bytes.
    uint64_t unit = 1;
    if (!s.empty() && (s.back() == 'K' || s.back() == 'k' || s.back() == 'M' || s.back() == 'm')) {
        unit = s.back() == 'K' || s.back() == 'k' ? 1024 : 1024 * 1024;
        s.remove_suffix(1);
    }
    constexpr uint64_t most = 1024 * 1024 * 1024;
    uint64_t n = 0;
    // n is at most 2^30 and unit at most 2^20, so n * unit cannot overflow. "1023" and "0" fall
    // under the 1024 floor, while "1K" just meets it.
    if (!parseNumber(s, most, n) || n * unit > most || n * unit < 1024) return false;
    out = n * unit;
    return true;
}

// Only these lower-case words are accepted, so "Yes" is refused. The comma expression stores the
// value and then returns true.
bool parseBool(std::string_view s, bool& out) {
    if (s == "yes" || s == "true" || s == "on") return out = true, true;
    if (s == "no" || s == "false" || s == "off") return out = false, true;
    return false;
}

// The folders of a 'folders' line: split at commas, blanks around a name dropped, empty names
// passed over; a name in double quotes is taken as it stands between them (commas, blanks and
// '#' included; \" a quote, \\ a backslash). Names are written in UTF-8, as the user sees them.
bool parseFolders(std::string_view s, std::vector<std::string>& out, std::string& fault) {
    // Every fault of a 'folders' value starts with "folders: ", except the final "names no
    // folder".
    auto refuse = [&](const std::string& what) {
        fault = "folders: " + what;
        return false;
    };
    out.clear();
    size_t p = 0;
    // Runs with p == size as well, so the text after a final comma is looked at. That text is
    // empty and passed over, so "a," gives just a, and an empty value gives no name at all.
    while (p <= s.size()) {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t'))
            ++p;
        std::string name;
        size_t end = p;
        if (p < s.size() && s[p] == '"') {
            bool closed = false;
            for (end = p + 1; end < s.size(); ++end) {
                char c = s[end];
                if (c == '"') {
                    closed = true;
                    ++end;
                    break;
                }
                // A backslash counts as an escape only before a quote or another backslash; any
                // other backslash stays in the name as written.
                if (c == '\\' && end + 1 < s.size() && (s[end + 1] == '"' || s[end + 1] == '\\'))
                    c = s[++end];
                name += c;
            }
            // Blanks after the closing quote are skipped, so "a,b" , c gives the names a,b and c.
            while (end < s.size() && (s[end] == ' ' || s[end] == '\t'))
                ++end;
            if (!closed || (end < s.size() && s[end] != ','))
                return refuse("a quoted name must be followed by a comma or nothing");
            // Empty quoted names are refused, although empty unquoted ones, as in "a,,b", are
            // simply skipped.
            if (name.empty()) return refuse("an empty quoted name");
        } else {
            end = s.find(',', p);
            if (end == std::string_view::npos) end = s.size();
            // trimBlanks also drops a CR, and the name runs up to the next comma or the end.
            name = trimBlanks(s.substr(p, end - p));
            if (name.empty()) {
                p = end + 1;
                continue;
            }
        }
        // The name only has to pass encodeFolderName here; the encoded form is not kept.
        if (!encodeFolderName(name)) return refuse("a name is not UTF-8 text");
        // Two names count as duplicates when they are identical, or when isInbox holds for both.
        for (const std::string& had : out)
            if (had == name || (isInbox(had) && isInbox(name)))
                return refuse(name + " is named twice");
        out.push_back(name);
        p = end + 1;
    }
    if (out.empty()) {
        fault = "folders names no folder";
        return false;
    }
    return true;
}

// Settings both sections have; false when the key is not one of them.
bool serverSetting(ServerConfig& c, std::string_view key, std::string_view value, bool starttls,
                   std::string& fault) {
    // Returns true for every key it knows, even when the value is bad; the problem travels back in
    // 'fault'. The caller stops at any fault, so a value stored despite one never leaves the
    // parser.
    uint64_t n = 0;
    if (key == "server") {
        c.server = value;
    } else if (key == "port") {
        // 0 is refused, because a port of 0 in ServerConfig means the default for the security.
        if (!parseNumber(value, 65535, n) || n == 0) fault = "port must be a number 1-65535";
        c.port = static_cast<uint16_t>(n);
    } else if (key == "security") {
        // 'starttls' is false only for [news], where starttls is then refused like an unknown
        // word.
        if (value == "tls")
            c.security = Security::tls;
        else if (value == "starttls" && starttls)
            c.security = Security::starttls;
        else if (value == "none")
            c.security = Security::none;
        else
            fault = starttls ? "security must be tls, starttls or none"
                             : "security must be tls or none";
    } else if (key == "user") {
        c.user = value;
    } else if (key == "password") {
        c.password = value;
    } else if (key == "password-command") {
        c.passwordCommand = value;
    } else if (key == "ca-file") {
        c.caFile = expandHome(std::string(value));
    } else if (key == "first-fetch") {
        // Unlike max-per-fetch, first-fetch may be 0.
        if (!parseNumber(value, 1000000000, c.firstFetch)) fault = "first-fetch must be a number";
    } else if (key == "max-per-fetch") {
        if (!parseNumber(value, 1000000000, c.maxPerFetch) || c.maxPerFetch == 0)
            fault = "max-per-fetch must be a number above 0";
    } else if (key == "timeout") {
        if (!parseNumber(value, 3600, n) || n == 0) fault = "timeout must be 1-3600 seconds";
        c.timeoutSeconds = static_cast<int>(n);
    } else if (key == "max-message-size") {
        if (!parseSize(value, c.maxMessageSize))
            fault = "max-message-size must be 1K-1G bytes (a number, K or M after it allowed)";
    } else {
        return false;
    }
    return true;
}

// The line without its trailing comment: a '#' after a blank, outside double quotes (where a
// backslash keeps the next character). False when a double quote is left open: what follows it
// could be a comment or a part of the value, and no comment may slip into a value.
bool withoutComment(std::string_view line, std::string_view& out) {
    // A '#' starts a comment only right after a space or tab. So "a#b" stays whole, and in from =
    // "x # y" # note only the quoted part is kept. Inside quotes a backslash skips the next
    // character, so \" never closes them.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' && i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
            out = trimBlanks(line.substr(0, i));
            return true;
        }
    }
    out = line;
    return !quoted;
}

// A value written whole in double quotes, without them (\" a quote, \\ a backslash); any other
// value as it stands, quotes and all (a From such as "Doe, John" <j@example.org>).
std::string unquoted(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') return std::string(value);
    std::string out;
    for (size_t i = 1; i < value.size(); ++i) {
        char c = value[i];
        if (c == '"') return i + 1 == value.size() ? out : std::string(value);
        if (c == '\\' && i + 1 < value.size() && (value[i + 1] == '"' || value[i + 1] == '\\'))
            c = value[++i];
        out += c;
    }
    // A value whose quote never closes is returned as it stands.
    return std::string(value);
}

} // namespace

std::optional<SyncConfig> parseSyncConfig(std::string_view text, std::string& error) {
    SyncConfig config;
    enum { none, mail, news, smtp, send } section = none;
    size_t p = 0;
    int lineNo = 0;
    // lineNo is captured by reference, so each fault names the line being read.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (p < text.size()) {
        size_t end = text.find('\n', p);
        if (end == std::string_view::npos) end = text.size();
        // Trimming also drops the CR of a CR LF file, so such files parse like LF ones.
        std::string_view line = trimBlanks(text.substr(p, end - p));
        p = end + 1;
        ++lineNo;
        // A line that begins with '#' is a comment whether or not a blank precedes it; later
        // comments need the blank.
        if (line.empty() || line.front() == '#') continue;
        if (!withoutComment(line, line))
            return fail("a double quote is not closed (inside quotes, \\\" is a quote)");
        // Headers must match exactly, so "[ mail ]" is refused. A header seen twice goes back to
        // the same section, and later keys there overwrite earlier ones.
        if (line.front() == '[') {
            if (line == "[mail]")
                section = mail, config.mail.present = true;
            else if (line == "[news]")
                section = news, config.news.present = true;
            else if (line == "[smtp]")
                section = smtp, config.smtp.present = true;
            else if (line == "[send]")
                section = send;
            else
                return fail("unknown section " + std::string(line) +
                            " (sections: [mail], [news], [smtp], [send])");
            continue;
        }
        // The split is at the first '=', so a value may itself hold '='.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return fail("expected 'name = value'");
        std::string_view key = trimBlanks(line.substr(0, eq));
        std::string_view rawValue = trimBlanks(line.substr(eq + 1));
        // value is a view into unquotedValue, which must live until the end of this pass of the
        // loop.
        std::string unquotedValue = unquoted(rawValue);
        std::string_view value = unquotedValue;
        // Checked only after the split, so a line without '=' before any section reports the
        // missing '=' first.
        if (section == none) return fail("'" + std::string(key) + "' before any section");
        std::string fault;
        bool known = false;
        if (section == mail) {
            known = serverSetting(config.mail, key, value, true, fault);
            if (!known && key == "folders") {
                known = true;
                // Gets the raw value, quotes and all, because parseFolders handles quoted names
                // and commas itself. unquoted would already have stripped a single quoted name.
                parseFolders(rawValue, config.mail.folders, fault);
            } else if (!known && key == "mark-seen") {
                known = true;
                if (!parseBool(value, config.mail.markSeen)) fault = "mark-seen must be yes or no";
            } else if (!known && key == "sent-folder") {
                known = true;
                config.mail.sentFolder = value;
                if (value.empty())
                    fault = "sent-folder names no folder";
                else if (!imapFolderName(value))
                    fault = "sent-folder must be UTF-8 text without control characters";
            }
        } else if (section == news) {
            known = serverSetting(config.news, key, value, false, fault);
            if (!known && key == "newsrc") {
                known = true;
                config.news.newsrc = expandHome(std::string(value));
            }
        } else if (section == smtp) {
            known = serverSetting(config.smtp, key, value, true, fault);
            if (!known && key == "sendmail") {
                known = true;
                config.smtp.sendmail = value;
            }
        } else if (key == "from") {
            known = true;
            config.send.from = value;
            if (value.find('@') == std::string_view::npos) fault = "from must hold an address";
        }
        // An unknown key is reported before any fault, because fault is set only for known keys.
        if (!known) return fail("unknown setting '" + std::string(key) + "'");
        if (!fault.empty()) return fail(fault);
    }
    // A [mail] or [news] section needs a server, while [smtp] may name sendmail in its place.
    for (const ServerConfig* s : {static_cast<const ServerConfig*>(&config.mail),
                                  static_cast<const ServerConfig*>(&config.news)}) {
        if (s->present && s->server.empty()) {
            lineNo = 0;
            error = std::string(s == &config.mail ? "[mail]" : "[news]") + " names no server";
            return std::nullopt;
        }
    }
    if (config.smtp.present && config.smtp.server.empty() && config.smtp.sendmail.empty()) {
        error = "[smtp] names neither a server nor sendmail";
        return std::nullopt;
    }
    // A file with only a [send] section, or with no section at all, is refused.
    if (!config.mail.present && !config.news.present && !config.smtp.present) {
        error = "neither [mail], [news] nor [smtp] is set up";
        return std::nullopt;
    }
    return config;
}

// Only a leading "~/" is expanded. "~", "~user/x" and any path when HOME is unset or empty come
// back unchanged. "~/ca.pem" with HOME /home/u gives /home/u/ca.pem, because substr(1) keeps the
// slash.
std::string expandHome(const std::string& path) {
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/') {
        const char* home = std::getenv("HOME");
        if (home && *home) return std::string(home) + path.substr(1);
    }
    return path;
}

std::string defaultConfigPath() {
    // XDG_CONFIG_HOME counts only when it is an absolute path. Without HOME the result is
    // "/.config/kelvara/sync.conf".
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/kelvara/sync.conf";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/kelvara/sync.conf";
}

uint16_t effectivePort(const ServerConfig& server, bool imap) {
    if (server.port) return server.port;
    // Only tls picks the TLS port, so starttls and none both use 143 or 119.
    bool tls = server.security == Security::tls;
    if (imap) return tls ? 993 : 143;
    return tls ? 563 : 119;
}

uint16_t smtpPort(const ServerConfig& server) {
    if (server.port) return server.port;
    return server.security == Security::tls        ? 465
           : server.security == Security::starttls ? 587
                                                   : 25;
}
