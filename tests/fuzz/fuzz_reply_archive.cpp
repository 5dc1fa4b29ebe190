// Reads arbitrary bytes as the directory and members of a reply archive that send takes apart: a
// reply archive may be made by hand. The bytes are records of a name (a length byte, whose top
// bit marks the member encrypted), and contents (a 2-byte length); the first member named
// REPLIES, if any, is the reply list. Whatever is read must lie inside the members, each chosen
// member once whatever its letter case, none over the bound.
#include "sync/ReplyEntries.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ZipEntry> members;
    std::vector<std::string> contents;
    size_t at = 0;
    while (at < size) {
        const bool encrypted = data[at] & 0x80;
        const size_t nameLength = data[at++] & 0x7F;
        if (size - at < nameLength + 2) break;
        ZipEntry m{std::string(reinterpret_cast<const char*>(data + at), nameLength),
                   ZipEntry::regular, encrypted};
        at += nameLength;
        size_t length = (size_t{data[at]} << 8) | data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        contents.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
        // A stated size past the bound now and then, as a lying or huge archive states it.
        m.size = (nameLength & 1) && length > 0x7F00 ? maxReplyFileSize + length : length;
        members.push_back(std::move(m));
    }

    std::vector<ZipEntry> chosen;
    std::string fault;
    if (!chooseReplyMembers(members, chosen, fault)) {
        fuzz::check(!fault.empty());
        return 0;
    }
    std::map<std::string, std::string> files;
    for (const ZipEntry& c : chosen) {
        fuzz::check(c.size <= maxReplyFileSize && !c.encrypted);
        fuzz::check(files.count(upper(c.name)) == 0);
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i].name == c.name) files[upper(c.name)] = contents[i];
    }
    const std::string replies = files.count("REPLIES") ? files["REPLIES"] : std::string();
    for (const std::string& name : replyListFiles(replies))
        fuzz::check(name.size() >= 4 && name.compare(name.size() - 4, 4, ".MSG") == 0);

    std::vector<ReplyEntry> entries;
    if (!parseReplyEntries(replies, files, entries, fault)) {
        fuzz::check(!fault.empty());
        return 0;
    }
    // Each file is read once: its entries and their lengths lie inside it.
    std::map<std::string, size_t> used;
    for (const ReplyEntry& e : entries) {
        fuzz::check(!e.bytes.empty() && e.number > 0);
        auto file = files.find(upper(e.file));
        fuzz::check(file != files.end());
        used[file->first] += 4 + e.bytes.size();
        fuzz::check(used[file->first] <= file->second.size());
    }
    return 0;
}
