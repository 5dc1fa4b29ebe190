#include "exchange/PacketContents.h"

#include "sys/VisibleText.h"

#include <algorithm>

bool isPlainName(std::string_view name) {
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
        bool safe = e.kind == ZipEntry::regular && isPlainName(e.name) && !isProgramFile(e.name);
        auto& list = !safe ? contents.leftOut : e.encrypted ? contents.encrypted : contents.take;
        if (std::find(list.begin(), list.end(), e.name) == list.end()) list.push_back(e.name);
    }
    return contents;
}

std::vector<std::string> unpackerArguments(const std::string& packet,
                                           const std::vector<std::string>& names,
                                           const std::string& directory) {
    std::vector<std::string> args{"unzip", "-o", packet};
    args.insert(args.end(), names.begin(), names.end());
    args.push_back("-d");
    args.push_back(directory);
    return args;
}

std::string leftOutText(const std::vector<std::string>& names) {
    return "Left out of the packet, as unsafe to unpack: " + nameList(names);
}
