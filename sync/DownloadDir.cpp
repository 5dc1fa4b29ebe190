#include "sync/DownloadDir.h"

#include "app/SetupRecord.h"
#include "ui/Palette.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string defaultSetupPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "KELVARA.CFG";
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return exe.substr(0, slash + 1) + "KELVARA.CFG";
}

std::optional<std::string> downloadDirectory(const std::string& setupPath, std::string& error) {
    std::ifstream in(setupPath, std::ios::binary);
    if (!in) {
        error = "cannot read the setup file " + setupPath + ": " + std::strerror(errno) +
                " (start kelvara once to make it, or name one with --setup)";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    SetupRecord record{};
    // Only the record is wanted. The palette stands before it, as many entries as the length
    // byte after the 35-byte signature says: a palette of that size finds the record where it
    // was written.
    size_t entries = bytes.size() > 35 ? static_cast<uint8_t>(bytes[35]) : 0;
    TPalette palette(std::string(entries, '\0'));
    int16_t areaIndex = 0, msgIndex = 0;
    if (readSetupBytes(bytes, record, palette, areaIndex, msgIndex) != SetupReadResult::accepted) {
        error = setupPath + " is not a Kelvara setup file";
        return std::nullopt;
    }
    return std::string(record.paths.downloadDir,
                       strnlen(record.paths.downloadDir, sizeof record.paths.downloadDir));
}
