/*
 * Keeps the setup record in memory and in the setup file, which has a fixed little-endian layout.
 * The layout is: signature, palette length byte and entries, area and message indexes, the
 * 400-byte paths block, then the 91-byte options block. setupFileBytes builds that image, and
 * readSetupBytes lays a file over the image of the current values and unpacks it back. loadSetup
 * and saveSetup connect both to the file named in a SetupStore, with setDefaults writing a fresh
 * file when reading fails.
 */
#include "store/SetupRecord.h"

#include "store/FileSignature.h"

#include "store/StoreReporter.h"
#include "sys/AtomicFile.h"
#include "sys/WholeFile.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

SetupRecord setup{};
std::string setupPath = "KELVARA.CFG";
std::string helpPath = "KELVARA.H16";

std::string programDirectory() {
    char buf[PATH_MAX];
    // readlink adds no NUL, so the length it returns is used to build the string, and one byte of
    // the buffer is left free. A failed or empty read gives "".
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    // Keeps everything through the last '/'. With no '/', find_last_of gives npos, and npos + 1
    // wraps to 0, which gives an empty string.
    return path.substr(0, path.find_last_of('/') + 1);
}

namespace {

// Copies a text field and keeps it a text: ends at its first NUL, NUL-padded, and always
// terminated in its last byte, so that a damaged file cannot make a field run into the next.
void copyText(char* to, const char* from, size_t size) {
    // Capping the length at size - 1 guarantees at least one NUL at the end, even when the source
    // fills the field.
    size_t len = strnlen(from, size - 1);
    std::memcpy(to, from, len);
    std::memset(to + len, 0, size - len);
}

void putInt16(char* out, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    // Low byte first: -2 is 0xFFFE, stored as 0xFE then 0xFF.
    out[0] = static_cast<char>(u & 0xFF);
    out[1] = static_cast<char>(u >> 8);
}

int16_t getInt16(const char* in) {
    auto lo = static_cast<uint8_t>(in[0]);
    auto hi = static_cast<uint8_t>(in[1]);
    // Combining as unsigned and casting back restores the sign: 0xFE, 0xFF gives 0xFFFE, which is
    // -2.
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// The number of palette entries the file holds for a palette of this size.
size_t storedEntries(const TPalette& palette) {
    // The cap is 255 because the count is stored in one byte.
    return std::min<size_t>(static_cast<size_t>(palette.size()), 255);
}

void setText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::memcpy(field, text, strnlen(text, size - 1));
}

} // namespace

void packPaths(const SetupPaths& p, char* out) {
    // Five 80-byte fields make the 400 bytes of setupPathsSize. Each field is copied whole, bytes
    // after its NUL included.
    for (const char* field : {p.downloadDir, p.uploadDir, p.workDir, p.foldersDir, p.editorPath}) {
        std::memcpy(out, field, 80);
        out += 80;
    }
}

void unpackPaths(const char* in, SetupPaths& p) {
    for (char* field : {p.downloadDir, p.uploadDir, p.workDir, p.foldersDir, p.editorPath}) {
        copyText(field, in, 80);
        in += 80;
    }
}

void packOptions(const MessageOptions& o, char* out) {
    // Offsets: two 41-byte formats end at 82 and quoteChars at 85, then three 2-byte integers end
    // at 91, which is messageOptionsSize.
    std::memcpy(out, o.newsQuoteFormat, 41);
    std::memcpy(out + 41, o.mailQuoteFormat, 41);
    std::memcpy(out + 82, o.quoteChars, 3);
    putInt16(out + 85, o.quoteInitials);
    putInt16(out + 87, o.readingStyle);
    putInt16(out + 89, o.threadingStyle);
}

void unpackOptions(const char* in, MessageOptions& o) {
    copyText(o.newsQuoteFormat, in, 41);
    copyText(o.mailQuoteFormat, in + 41, 41);
    copyText(o.quoteChars, in + 82, 3);
    o.quoteInitials = getInt16(in + 85);
    o.readingStyle = getInt16(in + 87);
    o.threadingStyle = getInt16(in + 89);
}

std::string setupFileBytes(const SetupRecord& record, const TPalette& palette, int16_t areaIndex,
                           int16_t msgIndex) {
    size_t n = storedEntries(palette);
    // For a palette of 20 entries, the file is the signature plus 1 + 20 + 4 + 400 + 91 bytes.
    std::string out(fileSignatureSize + 1 + n + 4 + setupPathsSize + messageOptionsSize, '\0');
    char* p = out.data();
    std::memcpy(p, FileSignature, fileSignatureSize);
    p += fileSignatureSize;
    *p++ = static_cast<char>(n);
    std::memcpy(p, palette.bytes().data(), n);
    p += n;
    putInt16(p, areaIndex);
    putInt16(p + 2, msgIndex);
    p += 4;
    packPaths(record.paths, p);
    packOptions(record.options, p + setupPathsSize);
    return out;
}

SetupReadResult readSetupBytes(std::string_view bytes, SetupRecord& record, TPalette& palette,
                               int16_t& areaIndex, int16_t& msgIndex) {
    if (!signatureMatches(bytes.data(), bytes.size())) return SetupReadResult::rejected;

    // The file is laid over the image of what is in memory now, as reading it field by field
    // over the variables would do: what the bytes do not reach stays as it was.
    std::string image = setupFileBytes(record, palette, areaIndex, msgIndex);
    // A short file overwrites only a prefix of the image. The signature bytes are skipped because
    // the image already holds them.
    size_t have = std::min(bytes.size(), image.size());
    if (have > fileSignatureSize)
        std::copy(bytes.begin() + fileSignatureSize, bytes.begin() + have,
                  image.begin() + fileSignatureSize);

    const char* p = image.data() + fileSignatureSize;
    size_t places = storedEntries(palette);
    // The file's length byte limits how many entries are set. The fields after the palette are
    // still read at the palette's own size, places, whatever the byte says.
    size_t taken = std::min<size_t>(static_cast<uint8_t>(*p++), places);
    for (size_t i = 0; i < taken; ++i)
        palette.set(static_cast<int>(i) + 1, static_cast<uint8_t>(p[i]));
    p += places;
    areaIndex = getInt16(p);
    msgIndex = getInt16(p + 2);
    p += 4;
    unpackPaths(p, record.paths);
    unpackOptions(p + setupPathsSize, record.options);
    return SetupReadResult::accepted;
}

bool loadSetup(const SetupStore& store) {
    std::string bytes;
    if (!readWholeFile(store.path, bytes)) {
        // A missing or unreadable file gives the defaults, which setDefaults also writes to
        // store.path.
        setDefaults(store);
        return false;
    }
    if (readSetupBytes(bytes, store.record, store.palette, store.areaIndex, store.msgIndex) ==
        SetupReadResult::rejected) {
        storeError(store.path +
                   " setup file is corrupt or incompatible, Re-enter the setup information in "
                   "the setup menu");
        setDefaults(store);
        return false;
    }
    return true;
}

void setDefaults(const SetupStore& store) {
    // Only the reading position and the message options are reset; paths and palette keep what
    // they hold, and the result is saved at once.
    store.areaIndex = 0;
    store.msgIndex = 0;
    MessageOptions& o = store.record.options;
    o.readingStyle = 0;
    o.threadingStyle = 2;
    setText(o.newsQuoteFormat, sizeof o.newsQuoteFormat, "In %M, %F wrote:");
    setText(o.mailQuoteFormat, sizeof o.mailQuoteFormat, "On %D in %G you wrote:");
    setText(o.quoteChars, sizeof o.quoteChars, ":_");
    o.quoteInitials = 0;
    saveSetup(store);
}

bool saveSetup(const SetupStore& store) {
    std::string bytes =
        setupFileBytes(store.record, store.palette, store.areaIndex, store.msgIndex);
    if (writeFileAtomically(store.path, bytes) == WriteResult::ok) return true;
    // errno is captured before the message is built, since later calls may change it.
    int err = errno;
    storeError("Couldn't save to " + store.path + "\n" + std::strerror(err));
    return false;
}
