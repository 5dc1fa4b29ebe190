#include "sync/MailState.h"

#include <charconv>

namespace {
constexpr std::string_view heading = "kelvara-sync mail state 1";

bool number(std::string_view s, uint32_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}
} // namespace

MailState parseMailState(std::string_view text) {
    MailState state;
    size_t p = 0;
    while (p < text.size()) {
        size_t end = text.find('\n', p);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(p, end - p);
        p = end + 1;
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string_view::npos) continue;
        FolderState f;
        if (!number(line.substr(0, t1), f.uidValidity) ||
            !number(line.substr(t1 + 1, t2 - t1 - 1), f.lastUid))
            continue;
        std::string name(line.substr(t2 + 1));
        if (!name.empty()) state[name] = f;
    }
    return state;
}

std::string mailStateText(const MailState& state) {
    std::string out(heading);
    out += '\n';
    for (const auto& [name, f] : state)
        out +=
            std::to_string(f.uidValidity) + "\t" + std::to_string(f.lastUid) + "\t" + name + "\n";
    return out;
}
