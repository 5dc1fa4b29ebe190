#include "sync/DownloadDir.h"

#include "app/AppPalette.h"
#include "app/SetupRecord.h"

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
    std::stringstream bytes;
    bytes << in.rdbuf();
    SetupRecord record{};
    // Only the record is wanted; the palette just has to have the size the program's has.
    TPalette palette(std::string(appPaletteSize, '\0'));
    int16_t areaIndex = 0, msgIndex = 0;
    if (readSetupBytes(bytes.str(), record, palette, areaIndex, msgIndex) !=
        SetupReadResult::accepted) {
        error = setupPath + " is not a Kelvara setup file";
        return std::nullopt;
    }
    return std::string(record.paths.downloadDir,
                       strnlen(record.paths.downloadDir, sizeof record.paths.downloadDir));
}
