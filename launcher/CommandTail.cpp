/*
 * Converts between one parameter text and an argument list. splitTail walks the text once,
 * flipping a quoted flag at each quote, and quoteArgument and joinTail build text that splitTail
 * turns back into the same list.
 */
#include "launcher/CommandTail.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> splitTail(const std::string& tail) {
    std::vector<std::string> args;
    size_t i = 0;
    while (true) {
        while (i < tail.size() && isBlank(tail[i]))
            ++i;
        if (i >= tail.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < tail.size() && (quoted || !isBlank(tail[i]))) {
            char c = tail[i++];
            if (c != '"') {
                arg += c;
            } else if (quoted && i < tail.size() && tail[i] == '"') {
                arg += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::string quoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"<>|") == std::string::npos) return arg;
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string joinTail(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args) {
        if (!out.empty()) out += ' ';
        out += quoteArgument(a);
    }
    return out;
}
