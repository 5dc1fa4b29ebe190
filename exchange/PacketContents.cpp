/*
 * Decides which entries of a packet ZIP may be unpacked and builds the unzip command for them.
 * choosePacketEntries sorts each entry into the taken or left-out list using isPlainName and
 * isProgramFile. leftOutText then turns the left-out names into a bounded message.
 */
#include "exchange/PacketContents.h"

#include "sys/NoCase.h"
#include "sys/TextCut.h"

#include <algorithm>

bool isProgramFile(std::string_view name) {
    for (std::string_view own : {"REPLIES", "R0.MSG", "R1.MSG", "R2.MSG"})
        if (equalNoCase(name, own)) return true;
    // For example, "kelvara.cfg" matches here, and "x.bkm" matches on the next line.
    if (name.size() >= 8 && equalNoCase(name.substr(0, 8), "KELVARA.")) return true;
    return name.size() >= 4 && equalNoCase(name.substr(name.size() - 4), ".BKM");
}

bool isPlainName(std::string_view name) {
    // A leading '.' rejects "..", and a leading '-' keeps a name from being read as an unzip
    // option.
    if (name.empty() || name[0] == '.' || name[0] == '-') return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) return false;
        if (std::string_view("/\\*?[]").find(c) != std::string_view::npos) return false;
    }
    return true;
}

PacketContents choosePacketEntries(const std::vector<ZipEntry>& entries) {
    PacketContents contents;
    for (const ZipEntry& e : entries) {
        bool safe = e.kind == ZipEntry::regular && !e.encrypted && isPlainName(e.name) &&
                    !isProgramFile(e.name);
        auto& list = safe ? contents.take : contents.leftOut;
        // A name repeated in the archive is listed once per list.
        if (std::find(list.begin(), list.end(), e.name) == list.end()) list.push_back(e.name);
    }
    return contents;
}

std::vector<std::string> unpackerArguments(const std::string& packet,
                                           const std::vector<std::string>& names,
                                           const std::string& directory) {
    // The option -o overwrites existing files without asking. Naming the entries after the archive
    // limits extraction to them.
    std::vector<std::string> args{"unzip", "-o", packet};
    args.insert(args.end(), names.begin(), names.end());
    args.push_back("-d");
    args.push_back(directory);
    return args;
}

std::string leftOutText(const std::vector<std::string>& names) {
    std::string list;
    size_t shown = 0;
    for (const auto& n : names) {
        // Names from the archive may hold anything: control bytes become '?'.
        std::string clean;
        for (char c : n)
            clean += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
        if (clean.size() > 60) clean = cutText(clean, 57) + "...";
        // The first name is always shown. For example, with ten 30-character names the list
        // reaches 222 characters after seven; the eighth would pass 240, so the text ends "and 3
        // more".
        if (!list.empty() && list.size() + clean.size() > 240) break;
        list += (list.empty() ? "" : ", ") + clean;
        ++shown;
    }
    if (shown < names.size()) list += " and " + std::to_string(names.size() - shown) + " more";
    return "Left out of the packet, as unsafe to unpack: " + list;
}
