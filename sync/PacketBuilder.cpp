/*
 * Writes a SOUP packet's message files and AREAS in a private directory and hands the zipped
 * result to the download directory. open must come first: it removes unlocked leftovers of earlier
 * fetches, then makes and locks the directory that every later call writes in. addArea and
 * addMessage fill areas_, with at most one message file open at a time; addWaiting may fold a
 * waiting packet in ahead of them; finish writes AREAS, runs zip and renames the archive out.
 * unzip and zip run as child processes writing to zip.out, and one ended by a signal stops the
 * fetch. removeFiles, run by the destructor, deletes what is left and only then lets go of the
 * lock.
 */
#include "sync/PacketBuilder.h"

#include "store/Indexer.h"
#include "sync/Interrupt.h"
#include "sync/ServerText.h"
#include "sys/ChildProcess.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty directory stands for the current one, so the bare name is used.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Folds letter case so that finish counts "news0001.zip" as taking NEWS0001.ZIP.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ": " and the last line of the file, shown safely; empty when it has none.
std::string lastLine(const std::string& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last.empty() ? "" : ": " + serverText(last);
}

// A rename that never replaces an existing file.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only EINVAL or ENOSYS, as from a kernel or file system without the flag, fall back; EEXIST
    // and other failures are returned.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // File systems without it: a hard link fails on an existing name as well.
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    // The link already gave the file its new name, so a failed unlink of the old one is not
    // reported.
    unlink(from.c_str());
    return 0;
}

void syncDirectory(const std::string& dir) {
    // Syncs the directory itself so a rename into it lasts; failing to open or sync it is passed
    // over.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Whether 'c' starts a UTF-8 character (or is a byte of its own).
bool startsCharacter(char c) {
    // Continuation bytes are 10xxxxxx: 0xA9 & 0xC0 is 0x80, so 0xA9 starts no character, while 'a'
    // or 0xC3 does.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Removes the leftovers of a fetch that no longer runs: its private directory is not locked.
void removeLeftovers(const std::string& downloadDir) {
    DIR* d = opendir(downloadDir.empty() ? "." : downloadDir.c_str());
    if (!d) return;
    std::vector<std::string> found;
    while (dirent* e = readdir(d))
        if (std::strncmp(e->d_name, ".kelvara-sync-", 14) == 0) found.push_back(e->d_name);
    closedir(d);
    for (const std::string& name : found) {
        std::string path = join(downloadDir, name);
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A live builder holds LOCK_EX until its directory is gone, so getting the lock at once
        // means its owner has ended; a locked directory is skipped.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A duplicate goes to fdopendir so that closedir leaves 'fd', and its lock, open until
            // rmdir. Only files are unlinked; a subdirectory stays, and so does the directory.
            if (DIR* inner = fdopendir(dup(fd))) {
                std::vector<std::string> files;
                while (dirent* e = readdir(inner))
                    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                        files.push_back(e->d_name);
                closedir(inner);
                for (const std::string& file : files)
                    unlinkat(fd, file.c_str(), 0);
            }
            rmdir(path.c_str());
        }
        close(fd);
    }
}

// The number of messages in a message file of kind 'u' or 'b' as this program frames them; -1
// when the framing does not run to the file's end.
long long framedMessages(const std::string& path, char kind) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    uint64_t pos = 0;
    long long n = 0;
    while (pos < size) {
        uint64_t length = 0;
        if (kind == 'u') {
            std::string line;
            // A header line must end with LF: one cut off at the end of the file sets eof and
            // makes the file not whole.
            if (!std::getline(in, line) || in.eof()) return -1;
            pos += line.size() + 1;
            // "#! rnews " and 1 to 21 digits: "#! rnews 1234" gives 1234; anything else breaks the
            // framing.
            if (line.compare(0, 9, "#! rnews ") != 0 || line.size() == 9 || line.size() > 30)
                return -1;
            for (char c : line.substr(9)) {
                if (c < '0' || c > '9') return -1;
                length = length * 10 + static_cast<uint64_t>(c - '0');
            }
        } else {
            unsigned char b[4];
            in.read(reinterpret_cast<char*>(b), 4);
            if (in.gcount() != 4) return -1;
            pos += 4;
            // Big-endian: bytes 00 00 01 02 give 258.
            length = uint64_t(b[0]) << 24 | uint64_t(b[1]) << 16 | uint64_t(b[2]) << 8 | b[3];
        }
        // A length past what is left means a cut file; comparing with size - pos keeps pos +
        // length from overflowing.
        if (length > size - pos) return -1;
        pos += length;
        in.seekg(static_cast<std::streamoff>(pos));
        ++n;
    }
    return n;
}

} // namespace

std::vector<std::string> packetAreaNames(const std::vector<std::string>& names) {
    // The room an AREAS line leaves for the name: "0000001\t" before it, "\tun\n" after it.
    constexpr size_t room = maxAreasLine - 8 - 4;
    std::vector<std::string> out;
    std::set<std::string> used;
    for (const std::string& name : names) {
        std::string shown = name;
        // Tabs and line ends would split the line; other control bytes are shown as '?' anyway.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
        // A name is replaced when too long or equal to one given before, replaced ones included:
        // ["a~1", "a", "a"] gives "a~1", "a", "a~2".
        if (shown.size() > room || used.count(shown)) {
            for (int n = 1;; ++n) {
                std::string tail = "~" + std::to_string(n);
                // Room is left for the tail, so "~10" cuts one byte more than "~9".
                size_t keep = std::min(shown.size(), room - tail.size());
                // The cut moves back to the start of a UTF-8 character; a name that fits is only
                // given the tail.
                while (keep > 0 && keep < shown.size() && !startsCharacter(shown[keep]))
                    --keep;
                std::string candidate = shown.substr(0, keep) + tail;
                if (!used.count(candidate)) {
                    shown = candidate;
                    break;
                }
            }
        }
        used.insert(shown);
        out.push_back(shown);
    }
    return out;
}

std::string toUnixLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR right before LF goes: "a\r\rb\r\n" gives "a\r\rb\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

PacketBuilder::~PacketBuilder() {
    removeFiles();
}

bool PacketBuilder::open(const std::string& downloadDir, std::string& error) {
    downloadDir_ = downloadDir;
    struct stat st {};
    if (stat(downloadDir.empty() ? "." : downloadDir.c_str(), &st) != 0) {
        error = "the download directory " + downloadDir + " is missing: " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "the download directory " + downloadDir + " is not a directory";
        return false;
    }
    removeLeftovers(downloadDir);
    // Made under a name the cleaning of leftovers passes by, locked, and only then renamed to
    // the name it looks for, so that no fetch takes the directory of another for a leftover.
    std::string templ = join(downloadDir, ".kelvara-new-XXXXXX");
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        error = "cannot make a directory in " + downloadDir + ": " + std::strerror(errno);
        return false;
    }
    std::string made = buf.data();
    // The six characters mkdtemp chose are kept, so ".kelvara-new-" plus them becomes
    // ".kelvara-sync-" plus them.
    std::string dir = join(downloadDir, ".kelvara-sync-" + made.substr(made.size() - 6));
    dirFd_ = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On failure dir_ stays empty, and a descriptor already in dirFd_ is closed by removeFiles.
    if (dirFd_ < 0 || flock(dirFd_, LOCK_EX) != 0 || renameNoReplace(made, dir) != 0) {
        error = "cannot make a directory in " + downloadDir + ": " + std::strerror(errno);
        rmdir(made.c_str());
        return false;
    }
    // Every later call writes under dir_, so it is set only once the directory is locked and
    // named.
    dir_ = dir;
    return true;
}

size_t PacketBuilder::addArea(const std::string& name, char kind) {
    // No file yet: openFile names it at the first message, so an area that stays empty leaves
    // none.
    areas_.push_back(Area{name, kind, {}, 0, 0});
    return areas_.size() - 1;
}

std::string PacketBuilder::newFileName() {
    char name[32];
    // 1 gives "0000001.MSG"; the counter never goes back, even after dropAreasFrom, so no name is
    // used twice.
    std::snprintf(name, sizeof name, "%07zu.MSG", nextFile_++);
    return name;
}

bool PacketBuilder::extract(const std::string& zip, const std::string& member,
                            const std::string& path, std::string& error) {
    int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string logPath = join(dir_, "zip.out");
    int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // unzip -p prints the member, which goes into 'out'; its messages go to zip.out, and its input
    // is /dev/null.
    ChildRequest request{{"unzip", "-p", zip, member}, dir_, nullptr, none, out, log};
    int status = runChild(request);
    // Taken at once, before the closes below can change errno.
    int runError = errno;
    bool closed = ::close(out) == 0;
    if (log >= 0) close(log);
    if (none >= 0) close(none);
    // An unzip ended by SIGINT or SIGTERM stops the fetch; an interrupt seen here or earlier wins
    // over any exit status.
    if (status == 128 + SIGINT || status == 128 + SIGTERM) stopFetching();
    if (interrupted()) {
        error = "interrupted";
        return false;
    }
    if (status != 0 || !closed) {
        error = status < 0 ? "cannot run unzip: " + systemErrorText(runError)
                : status != 0
                    ? "unzip failed (exit " + std::to_string(status) + ")" + lastLine(logPath)
                    : "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PacketBuilder::addWaiting(const std::string& waitingZip, std::string& error) {
    // Flushes the open own file, as own files may be copied below.
    closeFile();
    std::vector<std::string> made; // files of this call, removed again when it fails
    auto fail = [&](const std::string& why) {
        for (const std::string& name : made)
            unlink(join(dir_, name).c_str());
        error = why;
        return false;
    };
    made.push_back("waiting.AREAS");
    if (!extract(waitingZip, "AREAS", join(dir_, "waiting.AREAS"), error)) return fail(error);
    std::ifstream areasIn(join(dir_, "waiting.AREAS"), std::ios::binary);
    std::vector<Area> merged;
    // Marks own areas already joined, so each joins at most one waiting area.
    std::vector<bool> taken(areas_.size(), false);
    std::string line;
    while (std::getline(areasIn, line)) {
        // Only what this program writes: "prefix<TAB>name<TAB>un" or "bn".
        size_t tab1 = line.find('\t');
        size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        // The prefix must be non-empty digits and the kind "un" or "bn": "0000003\tcomp.lang\tun"
        // passes, "x1\tname\tun" does not.
        if (tab2 == std::string::npos || tab1 == 0 ||
            line.find_first_not_of("0123456789") != tab1 ||
            (line.substr(tab2 + 1) != "un" && line.substr(tab2 + 1) != "bn"))
            return fail("its AREAS is not one this program writes");
        // A fresh name of this builder, so the waiting file cannot clash with an own one.
        Area a{line.substr(tab1 + 1, tab2 - tab1 - 1), line[tab2 + 1], newFileName(), 0, 0};
        made.push_back(a.file);
        std::string path = join(dir_, a.file);
        if (!extract(waitingZip, line.substr(0, tab1) + ".MSG", path, error)) return fail(error);
        long long n = framedMessages(path, a.kind);
        // Broken framing and an area without messages are both refused.
        if (n <= 0) return fail("its area " + serverText(a.name) + " is not whole");
        a.messages = static_cast<uint64_t>(n);
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) a.bytes = static_cast<uint64_t>(st.st_size);
        // The own area that goes on where the waiting one ends: same name as AREAS shows it.
        for (size_t i = 0; i < areas_.size(); ++i) {
            const Area& own = areas_[i];
            // The waiting name is already in AREAS form, so the own name is compared after the
            // same change; passed alone, it gets no "~N".
            if (taken[i] || own.messages == 0 || own.kind != a.kind ||
                packetAreaNames({own.name})[0] != a.name)
                continue;
            // The own messages follow the waiting ones; the own file is only read, so a failure
            // leaves areas_ and its files as they were.
            std::ifstream from(join(dir_, own.file), std::ios::binary);
            std::ofstream to(path, std::ios::binary | std::ios::app);
            to << from.rdbuf();
            to.close();
            if (!from || !to) return fail("cannot write " + path + ": " + std::strerror(errno));
            a.messages += own.messages;
            a.bytes += own.bytes;
            taken[i] = true;
            break;
        }
        merged.push_back(a);
    }
    // An AREAS that cannot be read or has no lines fails the whole call.
    if (areasIn.bad() || merged.empty()) return fail("its AREAS cannot be read");
    unlink(join(dir_, "waiting.AREAS").c_str());
    // Own areas not joined follow in their order; a joined one's file goes, its messages now in
    // the merged file.
    for (size_t i = 0; i < areas_.size(); ++i) {
        if (!taken[i])
            merged.push_back(areas_[i]);
        else
            unlink(join(dir_, areas_[i].file).c_str());
    }
    areas_ = std::move(merged);
    return true;
}

bool PacketBuilder::openFile(size_t area, std::string& error) {
    // The file stays open while messages go to one area; another area closes it first, so at most
    // one is open.
    if (fileArea_ == area && file_) return true;
    closeFile();
    Area& a = areas_[area];
    if (a.file.empty()) a.file = newFileName();
    std::string path = join(dir_, a.file);
    // Append mode: coming back to an area goes on at the end of its file.
    file_ = std::fopen(path.c_str(), "ab");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    fileArea_ = area;
    return true;
}

void PacketBuilder::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    // SIZE_MAX stands for no area, so the next openFile opens afresh.
    fileArea_ = SIZE_MAX;
}

bool PacketBuilder::addMessage(size_t area, std::string_view message, std::string& error) {
    if (!openFile(area, error)) return false;
    Area& a = areas_[area];
    std::string frame;
    if (a.kind == 'u') {
        // A 1234-byte article gets "#! rnews 1234\n" first, the line framedMessages reads back.
        frame = "#! rnews " + std::to_string(message.size()) + "\n";
    } else {
        if (message.size() > 0xFFFFFFFFu) {
            error = "a message of " + std::to_string(message.size()) + " bytes is too long";
            return false;
        }
        uint32_t n = static_cast<uint32_t>(message.size());
        // Most significant byte first: 258 gives 00 00 01 02.
        frame = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                 static_cast<char>(n)};
    }
    if (std::fwrite(frame.data(), 1, frame.size(), file_) != frame.size() ||
        std::fwrite(message.data(), 1, message.size(), file_) != message.size()) {
        error = "cannot write " + join(dir_, a.file) + ": " + std::strerror(errno);
        return false;
    }
    // Counts move only once both writes went through; bytes leaves the frame out.
    ++a.messages;
    a.bytes += message.size();
    return true;
}

void PacketBuilder::dropAreasFrom(size_t count) {
    // The open file may belong to an area dropped here; an area that never got a message has no
    // file to remove.
    closeFile();
    while (areas_.size() > count) {
        if (!areas_.back().file.empty()) unlink(join(dir_, areas_.back().file).c_str());
        areas_.pop_back();
    }
}

size_t PacketBuilder::filledAreas() const {
    return static_cast<size_t>(
        std::count_if(areas_.begin(), areas_.end(), [](const Area& a) { return a.messages > 0; }));
}

uint64_t PacketBuilder::messages() const {
    uint64_t n = 0;
    for (const Area& a : areas_)
        n += a.messages;
    return n;
}

uint64_t PacketBuilder::bytes() const {
    uint64_t n = 0;
    for (const Area& a : areas_)
        n += a.bytes;
    return n;
}

bool PacketBuilder::writeAreas(std::string& error) {
    // Flushes the last area's file before zip reads it.
    closeFile();
    std::vector<std::string> names;
    for (const Area& a : areas_)
        if (a.messages > 0) names.push_back(a.name);
    std::vector<std::string> shown = packetAreaNames(names);
    std::string areasText;
    size_t i = 0;
    for (const Area& a : areas_) {
        if (a.messages == 0) continue;
        // "0000001.MSG" gives the line "0000001\tname\tun\n".
        std::string prefix = a.file.substr(0, a.file.size() - 4);
        areasText += prefix + "\t" + shown[i++] + "\t" + a.kind + "n\n";
    }
    std::string areasPath = join(dir_, "AREAS");
    FILE* f = std::fopen(areasPath.c_str(), "wb");
    bool written = f && std::fwrite(areasText.data(), 1, areasText.size(), f) == areasText.size();
    // fclose may report a write that fwrite only buffered.
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
        error = "cannot write " + areasPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PacketBuilder::finish(std::string& packetName, std::string& error,
                           const std::string& replacing) {
    if (!writeAreas(error)) return false;
    std::vector<std::string> argv{"zip", "-q", "-X", "packet.zip", "AREAS"};
    for (const Area& a : areas_)
        if (a.messages > 0) argv.push_back(a.file);
    // zip's words go to a file of the private directory, not to the terminal: an interrupted
    // zip is said in one line by the caller, a failed one by its last line here.
    std::string logPath = join(dir_, "zip.out");
    int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ChildRequest request{argv, dir_, nullptr, none, log, log};
    int status = runChild(request);
    int runError = errno;
    if (log >= 0) close(log);
    if (none >= 0) close(none);
    // Ctrl-C reaches zip from the terminal (it ends with its status 9, or by the signal);
    // SIGTERM reaches this program alone, which notices it now.
    if (status == 9 || status == 128 + SIGINT || status == 128 + SIGTERM) stopFetching();
    if (interrupted()) {
        error = "interrupted";
        return false;
    }
    if (status != 0) {
        error = status < 0 ? "cannot run zip: " + systemErrorText(runError)
                           : "zip failed (exit " + std::to_string(status) + ")" + lastLine(logPath);
        return false;
    }
    std::string zipPath = join(dir_, "packet.zip");
    int fd = ::open(zipPath.c_str(), O_RDONLY);
    // The archive reaches the disk before it is renamed, so the new name never shows unwritten
    // data.
    if (fd < 0 || fsync(fd) != 0) {
        error = "cannot write " + zipPath + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    close(fd);

    if (!replacing.empty()) {
        // One rename: whoever opens that name finds the waiting packet or the whole new one.
        std::string path = join(downloadDir_, replacing);
        // Replaces the waiting packet in place.
        if (rename(zipPath.c_str(), path.c_str()) != 0) {
            error = "cannot move the packet to " + path + ": " + std::strerror(errno);
            return false;
        }
        syncDirectory(downloadDir_);
        packetName = path;
        return true;
    }
    // Names already there, in any letter case, are never taken.
    std::set<std::string> taken;
    // With "NEWS0001.ZIP" and "news0002.zip" present the packet becomes NEWS0003.ZIP. A directory
    // that cannot be listed leaves renameNoReplace alone to keep names apart.
    if (DIR* d = opendir(downloadDir_.empty() ? "." : downloadDir_.c_str())) {
        while (dirent* e = readdir(d))
            taken.insert(upper(e->d_name));
        closedir(d);
    }
    for (int n = 1; n <= 9999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "NEWS%04d.ZIP", n);
        if (taken.count(name)) continue;
        if (renameNoReplace(zipPath, join(downloadDir_, name)) == 0) {
            syncDirectory(downloadDir_);
            packetName = join(downloadDir_, name);
            return true;
        }
        // EEXIST means the name appeared after the listing, and the next number is tried; any
        // other error ends the search.
        if (errno != EEXIST) {
            error = "cannot move the packet to " + join(downloadDir_, name) + ": " +
                    std::strerror(errno);
            return false;
        }
    }
    error = "no free packet name NEWS0001.ZIP to NEWS9999.ZIP in " + downloadDir_;
    return false;
}

void PacketBuilder::removeFiles() {
    closeFile();
    // Closes dirFd_ on every return, after the removal, so the lock is held until the directory is
    // gone; it also closes one left by a failed open().
    struct Unlock {
        int& fd;
        ~Unlock() {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    } unlock{dirFd_};
    // Nothing to remove before open() succeeded or after an earlier call.
    if (dir_.empty()) return;
    // Only the names this builder makes are there.
    for (const Area& a : areas_)
        if (!a.file.empty()) unlink(join(dir_, a.file).c_str());
    unlink(join(dir_, "AREAS").c_str());
    unlink(join(dir_, "waiting.AREAS").c_str());
    unlink(join(dir_, "packet.zip").c_str());
    // zip's own temporary file, when it was stopped half way
    if (DIR* d = opendir(dir_.c_str())) {
        std::vector<std::string> rest;
        while (dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "zi", 2) == 0) rest.push_back(e->d_name);
        closedir(d);
        for (const std::string& name : rest)
            unlink(join(dir_, name).c_str());
    }
    // Fails when anything else is left; the directory then stays, unlocked, for the next fetch's
    // removeLeftovers.
    rmdir(dir_.c_str());
    dir_.clear();
}
