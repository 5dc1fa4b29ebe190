/*
 * Takes redirections out of a command tail in one pass. Characters are copied to 'kept' unless an
 * unquoted '<' or '>' starts a redirection: the sign picks the handle and the append flag, and
 * readName takes the name. Results go into a local Redirection, and the tail is replaced only
 * after the whole scan succeeds.
 */
#include "launcher/Redirection.h"

namespace {

bool endsName(char c) {
    return c == ' ' || c == '\t' || c == '<' || c == '>' || c == '|';
}

// Reads the name starting at 'i' (blanks skipped first); leaves 'i' after it.
std::string readName(const std::string& s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    std::string name;
    if (i < s.size() && s[i] == '"') {
        ++i;
        while (i < s.size()) {
            char c = s[i++];
            if (c != '"') {
                name += c;
            } else if (i < s.size() && s[i] == '"') {
                name += '"';
                ++i;
            } else {
                break;
            }
        }
        return name;
    }
    while (i < s.size() && !endsName(s[i]))
        name += s[i++];
    return name;
}

} // namespace

bool parseRedirection(std::string& tail, Redirection& out) {
    Redirection found;
    std::string kept;
    bool quoted = false;
    size_t i = 0;
    while (i < tail.size()) {
        char c = tail[i];
        // The quote itself is kept, so splitTail still sees the grouping later.
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '<' && c != '>')) {
            kept += c;
            ++i;
            continue;
        }
        std::string* target;
        bool* append = nullptr;
        ++i;
        if (c == '<') {
            target = &found.input;
        } else if (i < tail.size() && tail[i] == '>') {
            ++i;
            target = &found.output;
            append = &found.appendOutput;
        } else if (i < tail.size() && tail[i] == '&') {
            ++i;
            target = &found.error;
            if (i < tail.size() && tail[i] == '>') {
                ++i;
                append = &found.appendError;
            }
        } else {
            target = &found.output;
        }
        // A second sign for the same handle, as in '>a >>b', fails here because output is already
        // set.
        if (!target->empty()) return false;
        std::string name = readName(tail, i);
        if (name.empty()) return false;
        *target = std::move(name);
        if (append) *append = true;
    }
    tail = std::move(kept);
    out = std::move(found);
    return true;
}
