#include "sync/PacketBuilder.h"

#include "sys/ChildProcess.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A rename that never replaces an existing file.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // File systems without it: a hard link fails on an existing name as well.
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    unlink(from.c_str());
    return 0;
}

void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

std::string toUnixLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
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
    std::string templ = join(downloadDir, ".kelvara-sync-XXXXXX");
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        error = "cannot make a directory in " + downloadDir + ": " + std::strerror(errno);
        return false;
    }
    dir_ = buf.data();
    return true;
}

size_t PacketBuilder::addArea(const std::string& name, char kind) {
    areas_.push_back(Area{name, kind, {}, 0, 0});
    return areas_.size() - 1;
}

size_t PacketBuilder::areaNamed(const std::string& name) const {
    for (size_t i = 0; i < areas_.size(); ++i)
        if (areas_[i].name == name) return i;
    return SIZE_MAX;
}

bool PacketBuilder::openFile(size_t area, std::string& error) {
    if (fileArea_ == area && file_) return true;
    closeFile();
    Area& a = areas_[area];
    if (a.file.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "%07zu.MSG", nextFile_++);
        a.file = name;
    }
    std::string path = join(dir_, a.file);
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
    fileArea_ = SIZE_MAX;
}

bool PacketBuilder::addMessage(size_t area, std::string_view message, std::string& error) {
    if (!openFile(area, error)) return false;
    Area& a = areas_[area];
    std::string frame;
    if (a.kind == 'u') {
        frame = "#! rnews " + std::to_string(message.size()) + "\n";
    } else {
        if (message.size() > 0xFFFFFFFFu) {
            error = "a message of " + std::to_string(message.size()) + " bytes is too long";
            return false;
        }
        uint32_t n = static_cast<uint32_t>(message.size());
        frame = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                 static_cast<char>(n)};
    }
    if (std::fwrite(frame.data(), 1, frame.size(), file_) != frame.size() ||
        std::fwrite(message.data(), 1, message.size(), file_) != message.size()) {
        error = "cannot write " + join(dir_, a.file) + ": " + std::strerror(errno);
        return false;
    }
    ++a.messages;
    a.bytes += message.size();
    return true;
}

void PacketBuilder::dropAreasFrom(size_t count) {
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

bool PacketBuilder::finish(std::string& packetName, std::string& error) {
    closeFile();
    std::string areasText;
    std::vector<std::string> argv{"zip", "-q", "-X", "packet.zip", "AREAS"};
    for (const Area& a : areas_) {
        if (a.messages == 0) continue;
        std::string prefix = a.file.substr(0, a.file.size() - 4);
        areasText += prefix + "\t" + a.name + "\t" + a.kind + "n\n";
        argv.push_back(a.file);
    }
    std::string areasPath = join(dir_, "AREAS");
    FILE* f = std::fopen(areasPath.c_str(), "wb");
    if (!f || std::fwrite(areasText.data(), 1, areasText.size(), f) != areasText.size() ||
        std::fclose(f) != 0) {
        error = "cannot write " + areasPath + ": " + std::strerror(errno);
        return false;
    }
    int status = runChild(argv, dir_);
    if (status != 0) {
        error = status < 0 ? "cannot run zip: " + systemErrorText(errno)
                           : "zip failed (exit " + std::to_string(status) + ")";
        return false;
    }
    std::string zipPath = join(dir_, "packet.zip");
    int fd = ::open(zipPath.c_str(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0) {
        error = "cannot write " + zipPath + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    close(fd);

    // Names already there, in any letter case, are never taken.
    std::set<std::string> taken;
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
    if (dir_.empty()) return;
    // Only the names this builder makes are there.
    for (const Area& a : areas_)
        if (!a.file.empty()) unlink(join(dir_, a.file).c_str());
    unlink(join(dir_, "AREAS").c_str());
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
    rmdir(dir_.c_str());
    dir_.clear();
}
