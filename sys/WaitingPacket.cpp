/*
 * Keeps a small record in the download directory that names one packet together with its device,
 * inode, size and change time in nanoseconds. recordWaitingPacket takes these values from an lstat
 * of the file and writes the record atomically. waitingPacket returns the name only while an lstat
 * of that name still gives a regular file with all four values equal. forgetWaitingPacket removes
 * the record once its device and inode match the path it is given.
 */
#include "sys/WaitingPacket.h"

#include "sys/AtomicFile.h"
#include "sys/FileInDir.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Record {
    std::string name;
    unsigned long long dev = 0, ino = 0, size = 0, ctimeNs = 0;
};

// Seconds and nanoseconds are folded into one count, so a change within the same second still
// gives a new value: 1 s and 5 ns give 1000000005.
unsigned long long changeTime(const struct stat& st) {
    return static_cast<unsigned long long>(st.st_ctim.tv_sec) * 1000000000ull +
           static_cast<unsigned long long>(st.st_ctim.tv_nsec);
}

// Line one holds the name and line two the four numbers; a missing line or a number that does not
// parse makes the record count as absent.
bool readRecord(const std::string& downloadDir, Record& r) {
    std::ifstream in(fileInDir(waitingPacketRecordName, downloadDir));
    std::string line;
    if (!std::getline(in, r.name) || !std::getline(in, line)) return false;
    std::istringstream fields(line);
    fields >> r.dev >> r.ino >> r.size >> r.ctimeNs;
    // Only a plain name of the directory itself is ever recorded.
    return !fields.fail() && !r.name.empty() && r.name.find('/') == std::string::npos &&
           r.name[0] != '.';
}

// Because the caller uses lstat, a symlink put in the packet's place is not a regular file and
// never matches.
bool matches(const Record& r, const struct stat& st) {
    return S_ISREG(st.st_mode) && r.dev == static_cast<unsigned long long>(st.st_dev) &&
           r.ino == static_cast<unsigned long long>(st.st_ino) &&
           r.size == static_cast<unsigned long long>(st.st_size) && r.ctimeNs == changeTime(st);
}

} // namespace

std::string waitingPacket(const std::string& downloadDir) {
    Record r;
    struct stat st {};
    if (!readRecord(downloadDir, r) || ::lstat(fileInDir(r.name, downloadDir).c_str(), &st) != 0 ||
        !matches(r, st))
        return "";
    return r.name;
}

bool recordWaitingPacket(const std::string& downloadDir, const std::string& name) {
    struct stat st {};
    if (::lstat(fileInDir(name, downloadDir).c_str(), &st) != 0) return false;
    std::string text = name + "\n" + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) +
                       " " + std::to_string(st.st_size) + " " + std::to_string(changeTime(st)) +
                       "\n";
    return writeFileAtomically(fileInDir(waitingPacketRecordName, downloadDir), text) ==
           WriteResult::ok;
}

bool forgetWaitingPacket(const std::string& downloadDir, const std::string& packetPath) {
    Record r;
    struct stat st {};
    // Having no record, or a path that cannot be stat'ed, leaves nothing to forget, so it returns
    // true.
    if (!readRecord(downloadDir, r) || ::stat(packetPath.c_str(), &st) != 0) return true;
    if (r.dev != static_cast<unsigned long long>(st.st_dev) ||
        r.ino != static_cast<unsigned long long>(st.st_ino))
        return true;
    return ::unlink(fileInDir(waitingPacketRecordName, downloadDir).c_str()) == 0 ||
           errno == ENOENT;
}
