/*
 * Turns a reply ZIP archive into checked entries. readReplyArchive reads the archive's directory
 * and lets chooseReplyMembers filter the members. It unpacks REPLIES first, so that replyListFiles
 * can say which message files are wanted, and sums their stated sizes against maxReplyArchiveSize.
 * It then unpacks each one with unzip into a fresh scratch directory, reads it into memory and
 * lets parseReplyEntries check and split everything. Files are keyed by their names in capitals
 * throughout, so lookups ignore letter case, and the scratch directory is removed before parsing
 * whether unpacking went well or not.
 */
#include "sync/ReplyEntries.h"

#include "sys/ChildProcess.h"
#include "sys/WholeFile.h"
#include "sys/ZipDirectory.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only ASCII a to z change; every other byte, including non-ASCII, is kept as it is.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A name unzip takes literally and that lands inside the directory it is given.
bool plainName(std::string_view name) {
    // A leading '-' would be read as an option and a leading '.' covers "." and "..". Slashes and
    // backslashes leave the directory, and * ? [ ] are unzip wildcards; control and non-ASCII
    // bytes are refused as well.
    if (name.empty() || name[0] == '.' || name[0] == '-') return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || std::strchr("/\\*?[]", c)) return false;
    }
    return true;
}

// The caller checks that 4 bytes remain at 'at'.
uint32_t bigEndian32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Unlinks each entry one level down, then removes the directory itself. The scratch directories
// hold only unpacked members with plain names, so one level is enough.
void removeDirectory(const std::string& dir) {
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                ::unlink((dir + "/" + e->d_name).c_str());
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

// Unpacking directories of a send that was killed. Called with the upload directory locked, so
// no send is using one.
void removeLeftOvers(const std::string& parent) {
    // The names are gathered first and removed after closedir, so nothing is deleted while readdir
    // walks the directory.
    DIR* d = ::opendir(parent.c_str());
    if (!d) return;
    std::vector<std::string> left;
    while (dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, ".kelvara-send-", 14) == 0) left.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : left) {
        struct stat st {};
        const std::string path = parent + "/" + name;
        // lstat keeps a symbolic link with such a name from being followed; only real directories
        // are removed.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removeDirectory(path);
    }
}

} // namespace

bool parseReplyEntries(std::string_view replies, const std::map<std::string, std::string>& files,
                       std::vector<ReplyEntry>& entries, std::string& fault) {
    // On a false return, 'entries' may still hold the entries parsed before the fault.
    entries.clear();
    std::vector<std::string> named;
    size_t p = 0;
    int lineNo = 0;
    while (p < replies.size()) {
        size_t end = replies.find('\n', p);
        if (end == std::string_view::npos) end = replies.size();
        std::string_view line = replies.substr(p, end - p);
        // Empty lines still count, so lineNo matches the line number in the file.
        p = end + 1;
        ++lineNo;
        // CRLF line ends are accepted.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::string where = "REPLIES line " + std::to_string(lineNo);
        size_t t1 = line.find('\t');
        // Two tabs are needed. The kind takes the rest of the line; for example "R1\tmail\tbn"
        // gives prefix R1, area mail, kind bn and the file R1.MSG.
        size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string_view::npos) {
            fault = where + " is not 'prefix, area, kind'";
            return false;
        }
        std::string_view prefix = line.substr(0, t1);
        std::string_view area = line.substr(t1 + 1, t2 - t1 - 1);
        std::string_view kind = line.substr(t2 + 1);
        // Only the binary kinds (a length before each entry) are what Kelvara packs.
        if ((area != "news" && area != "mail") || kind.empty() ||
            (kind[0] != 'b' && kind[0] != 'B')) {
            fault = where + ": unknown kind '" + std::string(area) + " " + std::string(kind) + "'";
            return false;
        }
        const std::string file = std::string(prefix) + ".MSG";
        // Read twice, each of its entries would leave twice.
        if (std::find(named.begin(), named.end(), upper(file)) != named.end()) {
            fault = where + " names " + file + " again";
            return false;
        }
        named.push_back(upper(file));
        // The map is keyed in capitals, so "r1" in the list finds a member stored as R1.MSG.
        // plainName checks the name built from the prefix, not just the map key.
        auto found = files.find(upper(file));
        if (!plainName(file) || found == files.end()) {
            fault = file + " is missing (named by " + where + ")";
            return false;
        }
        std::string_view bytes = found->second;
        size_t at = 0;
        // n counts every entry, empty ones included, so numbers match positions. Bytes 00 00 00 02
        // 'h' 'i' 00 00 00 00 give entry 1 "hi", and entry 2 is empty and left out.
        for (int n = 1; at < bytes.size(); ++n) {
            const std::string entry = file + " entry " + std::to_string(n);
            if (bytes.size() - at < 4) {
                fault = entry + ": its length is cut off";
                return false;
            }
            uint32_t length = bigEndian32(bytes, at);
            at += 4;
            // Compared with what is left rather than at + length, so a huge length cannot
            // overflow.
            if (length > bytes.size() - at) {
                fault = entry + ": length " + std::to_string(length) + " runs past the end (" +
                        std::to_string(bytes.size() - at) + " bytes left)";
                return false;
            }
            // An empty entry holds nothing to send.
            if (length > 0)
                entries.push_back({area == "news" ? ReplyKind::news : ReplyKind::mail, file,
                                   static_cast<size_t>(n), std::string(bytes.substr(at, length))});
            at += length;
        }
    }
    return true;
}

bool chooseReplyMembers(const std::vector<ZipEntry>& members, std::vector<ZipEntry>& chosen,
                        std::string& fault) {
    chosen.clear();
    std::map<std::string, std::string> byCase;
    for (const ZipEntry& m : members) {
        // Directories, links and odd names are passed over silently. The encryption, case and size
        // checks apply only to members that would be unpacked.
        if (m.kind != ZipEntry::regular || !plainName(m.name)) continue;
        if (m.encrypted) {
            fault = m.name + " is encrypted";
            return false;
        }
        // Unpacked, one would overwrite the other, and which one wins is chance.
        auto [it, added] = byCase.emplace(upper(m.name), m.name);
        // emplace leaves the first name in place, so the fault names both members.
        if (!added) {
            fault = it->second + " and " + m.name + " are named alike (letter case aside)";
            return false;
        }
        if (m.size > maxReplyFileSize) {
            fault = m.name + " unpacks to " + std::to_string(m.size) +
                    " bytes, more than any reply file (" + std::to_string(maxReplyFileSize) + ")";
            return false;
        }
        chosen.push_back(m);
    }
    return true;
}

// Lenient on purpose: any line with a tab counts, and CRs are not stripped, since only the part
// before the tab is used. It only decides what to unpack; parseReplyEntries later applies the
// strict checks.
std::vector<std::string> replyListFiles(std::string_view replies) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < replies.size()) {
        size_t end = replies.find('\n', p);
        if (end == std::string_view::npos) end = replies.size();
        std::string_view line = replies.substr(p, end - p);
        p = end + 1;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        std::string name = upper(line.substr(0, tab)) + ".MSG";
        // Keeps the first occurrence in list order, so each file is unpacked once and counted once
        // in the total.
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

namespace {

// Unpacks one member into 'dir' and reads it. unzip may write no more than the directory states
// (a member that unpacks to more is refused), so neither the disk nor the memory holds more than
// the checked sizes.
bool unpackMember(const std::string& archive, const ZipEntry& member, const std::string& dir,
                  std::string& bytes, std::string& fault) {
    ChildRequest request;
    // -qq is quiet and -o overwrites without asking. The member name acts as a pattern, but
    // plainName has ruled out the wildcard characters.
    request.argv = {"unzip", "-qq", "-o", archive, member.name, "-d", dir};
    // A limit one byte past the stated size lets a member of exactly its size finish. Anything
    // longer shows up as status 128 + SIGXFSZ or in the stat below.
    request.fileSizeLimit = member.size + 1;
    int status = runChild(request);
    if (status < 0) {
        fault = "cannot run unzip: " + systemErrorText(errno);
        return false;
    }
    const std::string path = dir + "/" + member.name;
    struct stat st {};
    // Checked before the general exit status, so that an oversized member is reported as such
    // rather than as a failed unzip.
    bool tooLong = status == 128 + SIGXFSZ || (::stat(path.c_str(), &st) == 0 &&
                                               static_cast<uint64_t>(st.st_size) > member.size);
    if (tooLong) {
        fault = member.name + " unpacks to more than the " + std::to_string(member.size) +
                " bytes the archive's directory states";
        return false;
    }
    if (status != 0) {
        fault = "unzip failed (exit " + std::to_string(status) + ")";
        return false;
    }
    if (!readWholeFile(path, bytes)) {
        fault = "cannot read " + member.name + " unpacked: " + std::strerror(errno);
        return false;
    }
    ::unlink(path.c_str());
    // The unpacked file was unlinked after reading, so the scratch directory holds at most one
    // member at a time.
    return true;
}

} // namespace

bool readReplyArchive(const std::string& archive, const std::string& scratchParent,
                      std::vector<ReplyEntry>& entries, std::string& fault) {
    std::vector<ZipEntry> members;
    if (!readZipDirectory(archive, members)) {
        // An errno of zero means the file was read but holds no ZIP directory.
        fault = errno ? std::string("cannot read it: ") + std::strerror(errno) : "no ZIP archive";
        return false;
    }
    std::vector<ZipEntry> chosen;
    if (!chooseReplyMembers(members, chosen, fault)) return false;
    // Case-blind linear lookup among the chosen members; chooseReplyMembers guarantees at most one
    // match.
    auto member = [&](const std::string& upperName) -> const ZipEntry* {
        for (const ZipEntry& m : chosen)
            if (upper(m.name) == upperName) return &m;
        return nullptr;
    };
    const ZipEntry* list = member("REPLIES");
    if (!list) {
        fault = "it holds no REPLIES";
        return false;
    }
    // An empty scratchParent means the current directory. Leftovers are cleared before the
    // template is appended.
    std::string dir = scratchParent.empty() ? "." : scratchParent;
    removeLeftOvers(dir);
    dir += "/.kelvara-send-XXXXXX";
    // mkdtemp replaces the XXXXXX in place through data(), so 'dir' then names the new directory.
    if (!::mkdtemp(dir.data())) {
        fault = "cannot unpack it in " + scratchParent + ": " + std::strerror(errno);
        return false;
    }
    std::map<std::string, std::string> files;
    // Creates the "REPLIES" key; the parse at the end reads it from the same map.
    bool ok = unpackMember(archive, *list, dir, files["REPLIES"], fault);
    // Only the files the list names are unpacked, and all of them together within a bound.
    uint64_t total = list->size;
    // The total starts at REPLIES' size. Names in the list that are absent from the archive add
    // nothing; parseReplyEntries reports them as missing. Two members of exactly 64 MiB plus a
    // 100-byte REPLIES come to 128 MiB + 100 bytes and are refused before either is unpacked.
    std::vector<const ZipEntry*> named;
    if (ok)
        for (const std::string& name : replyListFiles(files["REPLIES"]))
            if (const ZipEntry* m = member(name)) {
                named.push_back(m);
                total += m->size;
            }
    if (ok && total > maxReplyArchiveSize) {
        fault = "its reply files unpack to " + std::to_string(total) +
                " bytes, more than any reply packet (" + std::to_string(maxReplyArchiveSize) + ")";
        ok = false;
    }
    // Each file goes under its name in capitals, the key parseReplyEntries looks up.
    for (size_t i = 0; ok && i < named.size(); ++i)
        ok = unpackMember(archive, *named[i], dir, files[upper(named[i]->name)], fault);
    // Runs on success and on failure alike, so no scratch directory outlives the call.
    removeDirectory(dir);
    if (!ok) return false;
    return parseReplyEntries(files["REPLIES"], files, entries, fault);
}
