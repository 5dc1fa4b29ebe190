#include "sync/ReplyEntries.h"

#include "sys/ChildProcess.h"
#include "sys/WholeFile.h"
#include "sys/ZipDirectory.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A name unzip takes literally and that lands inside the directory it is given.
bool plainName(std::string_view name) {
    if (name.empty() || name[0] == '.' || name[0] == '-') return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || std::strchr("/\\*?[]", c)) return false;
    }
    return true;
}

uint32_t bigEndian32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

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
    DIR* d = ::opendir(parent.c_str());
    if (!d) return;
    std::vector<std::string> left;
    while (dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, ".kelvara-send-", 14) == 0) left.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : left) {
        struct stat st {};
        const std::string path = parent + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removeDirectory(path);
    }
}

} // namespace

bool parseReplyEntries(std::string_view replies, const std::map<std::string, std::string>& files,
                       std::vector<ReplyEntry>& entries, std::string& fault) {
    entries.clear();
    size_t p = 0;
    int lineNo = 0;
    while (p < replies.size()) {
        size_t end = replies.find('\n', p);
        if (end == std::string_view::npos) end = replies.size();
        std::string_view line = replies.substr(p, end - p);
        p = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::string where = "REPLIES line " + std::to_string(lineNo);
        size_t t1 = line.find('\t');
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
        auto found = files.find(upper(file));
        if (!plainName(file) || found == files.end()) {
            fault = file + " is missing (named by " + where + ")";
            return false;
        }
        std::string_view bytes = found->second;
        size_t at = 0;
        for (int n = 1; at < bytes.size(); ++n) {
            const std::string entry = file + " entry " + std::to_string(n);
            if (bytes.size() - at < 4) {
                fault = entry + ": its length is cut off";
                return false;
            }
            uint32_t length = bigEndian32(bytes, at);
            at += 4;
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

bool readReplyArchive(const std::string& archive, const std::string& scratchParent,
                      std::vector<ReplyEntry>& entries, std::string& fault) {
    std::vector<ZipEntry> members;
    if (!readZipDirectory(archive, members)) {
        fault = errno ? std::string("cannot read it: ") + std::strerror(errno) : "no ZIP archive";
        return false;
    }
    std::vector<std::string> names;
    for (const ZipEntry& m : members) {
        if (m.kind != ZipEntry::regular || !plainName(m.name)) continue;
        if (m.encrypted) {
            fault = m.name + " is encrypted";
            return false;
        }
        names.push_back(m.name);
    }
    std::string dir = scratchParent.empty() ? "." : scratchParent;
    removeLeftOvers(dir);
    dir += "/.kelvara-send-XXXXXX";
    if (!::mkdtemp(dir.data())) {
        fault = "cannot unpack it in " + scratchParent + ": " + std::strerror(errno);
        return false;
    }
    std::map<std::string, std::string> files;
    bool ok = true;
    if (!names.empty()) {
        std::vector<std::string> argv{"unzip", "-qq", "-o", archive};
        argv.insert(argv.end(), names.begin(), names.end());
        argv.push_back("-d");
        argv.push_back(dir);
        int status = runChild(argv);
        if (status != 0) {
            fault = status < 0 ? "cannot run unzip: " + systemErrorText(errno)
                               : "unzip failed (exit " + std::to_string(status) + ")";
            ok = false;
        }
        for (size_t i = 0; ok && i < names.size(); ++i) {
            std::string bytes;
            if (!readWholeFile(dir + "/" + names[i], bytes)) {
                fault = "cannot read " + names[i] + " unpacked: " + std::strerror(errno);
                ok = false;
            }
            files[upper(names[i])] = std::move(bytes);
        }
    }
    removeDirectory(dir);
    if (!ok) return false;
    auto replies = files.find("REPLIES");
    if (replies == files.end()) {
        fault = "it holds no REPLIES";
        return false;
    }
    return parseReplyEntries(replies->second, files, entries, fault);
}
