/*
 * Finds the download and upload directories in Kelvara's setup file: kelvaraSetupPath picks the
 * file, and setupPaths reads it whole, checks its signature and length, skips the palette and the
 * reading position, and unpacks the directories block. downloadDirectory and uploadDirectory then
 * cut the text out of its fixed-size field.
 */
#include "sync/DownloadDir.h"

#include "store/FileSignature.h"
#include "store/SetupLocation.h"
#include "store/SetupRecord.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

std::string kelvaraSetupPath(const std::string& option) {
    return chooseSetupFile(placesFromEnvironment(option));
}

namespace {

std::optional<SetupPaths> setupPaths(const std::string& setupPath, std::string& error) {
    std::ifstream in(setupPath, std::ios::binary);
    if (!in) {
        error = "cannot read the setup file " + setupPath + ": " + std::strerror(errno) +
                " (start kelvara once to make it, or name one with --setup)";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    // The signature, a length byte and that many palette entries, the reading position (two
    // 16-bit values), then the directories block.
    size_t at = fileSignatureSize + 1;
    // The length byte is read only when the file goes past the signature; a shorter file fails the
    // check below. Example: a length byte of 3 puts the block at fileSignatureSize + 1 + 3 + 4.
    if (bytes.size() > fileSignatureSize) at += static_cast<uint8_t>(bytes[fileSignatureSize]);
    at += 4;
    if (!signatureMatches(bytes.data(), bytes.size()) || bytes.size() < at + setupPathsSize) {
        error = setupPath + " is not a Kelvara setup file";
        return std::nullopt;
    }
    SetupPaths paths{};
    unpackPaths(bytes.data() + at, paths);
    return paths;
}

// The fields are fixed char arrays that need not end in a zero byte: strnlen stops at N, so a full
// field keeps all N characters.
template <size_t N> std::string field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

} // namespace

std::optional<std::string> downloadDirectory(const std::string& setupPath, std::string& error) {
    auto paths = setupPaths(setupPath, error);
    if (!paths) return std::nullopt;
    return field(paths->downloadDir);
}

std::optional<std::string> uploadDirectory(const std::string& setupPath, std::string& error) {
    auto paths = setupPaths(setupPath, error);
    if (!paths) return std::nullopt;
    return field(paths->uploadDir);
}
