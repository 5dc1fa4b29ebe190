/*
 * Reads and writes the packet state file: a signature, two 16-bit little-endian reading positions,
 * the packet name field, then three lines per area. loadPacketState reads the file whole, replaces
 * the global areaList with the areas parsed by readPacketState and then fills their kinds from
 * AREAS. savePacketState turns that same global list into bytes with packetStateBytes and writes
 * them through an atomic rename. restoreIndexes builds a fresh list with indexPacket, saves the
 * state while that list still exists, and then destroys it.
 */
#include "store/PacketState.h"

#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/Indexer.h"
#include "store/StoreReporter.h"
#include "sys/AtomicFile.h"
#include "sys/CaseFile.h"
#include "sys/FileInDir.h"
#include "sys/WholeFile.h"

#include <cstdio>

// Given a path by restoreIndexes, which points it at "remake.bkm" in the work directory before
// indexing.
std::string bookmarkPath;

namespace {
constexpr char stateFileName[] = "KELVARA.DAT";
constexpr size_t nameField = 80;
constexpr size_t maxTitle = 79;
// The signature followed by areaIndex and msgIndex, two bytes each.
constexpr size_t headSize = fileSignatureSize + 4;

std::string stateFilePath(const std::string& workDir) {
    return findFileNoCase(fileInDir(stateFileName, workDir));
}

// Low byte first: the bytes 0x34 0x12 give 0x1234. Each byte goes through uint8_t so that a char
// above 0x7F is not sign-extended. A result above 0x7FFF comes back negative through the int16_t
// cast.
int16_t getLE16(std::string_view bytes, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                static_cast<uint8_t>(bytes[at + 1]) << 8);
}

void putLE16(std::string& out, int16_t value) {
    // Shifting the unsigned value keeps negative positions exact: -1 is written as FF FF, which
    // getLE16 reads back as -1.
    auto v = static_cast<uint16_t>(value);
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// The next line of 'rest' without its newline; false when nothing is left. A last line without
// a newline still counts.
bool nextLine(std::string_view& rest, std::string& line) {
    if (rest.empty()) return false;
    size_t end = rest.find('\n');
    line.assign(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return true;
}

} // namespace

bool readPacketState(std::string_view bytes, const std::string& path, TPacketState& state,
                     TAreaCollection& areas) {
    if (!signatureMatches(bytes.data(), bytes.size()) || bytes.size() < fileSignatureSize) {
        storeError(
            path +
            " file is corrupt or incompatible, select Restore Indexes from News Incoming menu");
        return false;
    }
    // A file holding the signature but cut short before the two positions gives false with no
    // message.
    if (bytes.size() < headSize) return false;
    state.areaIndex = getLE16(bytes, fileSignatureSize);
    state.msgIndex = getLE16(bytes, fileSignatureSize + 2);
    bytes.remove_prefix(headSize);

    if (bytes.size() < nameField) return false;
    std::string_view name = bytes.substr(0, nameField);
    size_t end = name.find('\0');
    // A zero inside the field ends the name, and the reader then skips the whole 80-byte field.
    if (end != std::string_view::npos) {
        name = name.substr(0, end);
        bytes.remove_prefix(nameField);
    } else {
        // A name too long for the field goes on after it, up to a zero byte.
        end = bytes.find('\0', nameField);
        // Without a zero anywhere after the field, the head is not whole.
        if (end == std::string_view::npos) return false;
        name = bytes.substr(0, end);
        // This drops the name and its closing zero together. A 90-byte name takes 91 bytes, as
        // packetStateBytes writes it.
        bytes.remove_prefix(end + 1);
    }
    // An empty name leaves the packetName already held in 'state'.
    if (!name.empty()) state.packetName.assign(name);

    bool whole = true;
    std::string title, msgPath, idxPath;
    while (!storeMemoryLow()) {
        // A trailing group of fewer than three lines adds no area.
        if (!nextLine(bytes, title) || !nextLine(bytes, msgPath) || !nextLine(bytes, idxPath))
            break;
        areas.insert(new TAreaEntry(title, msgPath, idxPath));
    }
    if (storeMemoryLow()) {
        storeError("Couldn't load previous packet data");
        whole = false;
    }
    // Low memory gives false even when some areas were appended.
    return whole && areas.getCount() > 0;
}

std::string packetStateBytes(const TPacketState& state, const TAreaCollection* areas) {
    std::string out(FileSignature, fileSignatureSize);
    putLE16(out, state.areaIndex);
    putLE16(out, state.msgIndex);
    const std::string& name = state.packetName;
    // A name of 79 bytes or fewer is padded with zeros to exactly 80 bytes. A name of 80 bytes or
    // more is written whole with one zero after it; readPacketState finds no zero in the field and
    // reads on up to that zero.
    if (name.size() < nameField) {
        out += name;
        out.append(nameField - name.size(), '\0');
    } else {
        out += name;
        out += '\0';
    }
    for (ccIndex i = 0; areas && i < areas->getCount(); ++i) {
        const TAreaEntry& a = *areas->entry(i);
        // At most maxTitle bytes of the title are written; a shorter title is written whole.
        out.append(a.title, 0, maxTitle);
        out += '\n';
        out += a.msgPath;
        out += '\n';
        out += a.idxPath;
        out += '\n';
    }
    return out;
}

bool loadPacketState(const std::string& workDir, TPacketState& state) {
    std::string path = stateFilePath(workDir);
    std::string bytes;
    if (!readWholeFile(path, bytes)) return false;
    // The old list is destroyed only once the file could be read, so a missing file leaves the
    // current list untouched.
    freeAreaList();
    areaList = new TAreaCollection(30, 100);
    const bool read = readPacketState(bytes, path, state, *areaList);
    // The state keeps no kinds; the packet's own area list in the work directory has them.
    if (read) readAreaKinds(*areaList, workDir, "AREAS");
    // Callers destroy the list only after a successful load, so a failed one keeps none.
    if (!read) freeAreaList();
    return read;
}

bool savePacketState(const std::string& workDir, const TPacketState& state) {
    std::string path = stateFilePath(workDir);
    WriteResult written = writeFileAtomically(path, packetStateBytes(state, areaList));
    // The error text is taken right after the write, before storeError or anything else can
    // replace it.
    std::string why = lastErrorText();
    switch (written) {
    case WriteResult::ok:
        return true;
    case WriteResult::createFailed:
        storeError("Couldn't save to " + path + "\n" + why);
        break;
    case WriteResult::writeFailed:
        storeError("Couldn't write to " + path + "\n" + why);
        break;
    }
    return false;
}

void freeAreaList() {
    delete areaList;
    areaList = nullptr;
}

std::string packetBookmarkPath(std::string_view packetName, const std::string& workDir) {
    size_t slash = packetName.find_last_of('/');
    std::string_view name =
        slash == std::string_view::npos ? packetName : packetName.substr(slash + 1);
    // With no dot the whole name stays. For example, "/dl/NEWS.QWK" becomes "NEWS" and then
    // "NEWS.BKM" in workDir.
    name = name.substr(0, name.find('.'));
    return findFileNoCase(fileInDir(std::string(name) + ".BKM", workDir));
}

int restoreIndexes(const std::string& workDir, const std::string& downloadDir,
                   TPacketState& state) {
    // The area list held before the command is discarded.
    freeAreaList();
    areaList = new TAreaCollection(30, 100);
    state.packetName = fileInDir("REMAKE", downloadDir);
    bookmarkPath = findFileNoCase(fileInDir("remake.bkm", workDir));
    // The saved position is the one the command leaves: the start of the rebuilt packet.
    state.areaIndex = 0;
    state.msgIndex = 0;
    IndexOptions packet;
    packet.packetList = true;
    int result = indexPacket(*areaList, bookmarkPath, workDir, "AREAS", packet);
    // Only a result of 1 saves. The save must come before freeAreaList, because savePacketState
    // writes the global list.
    if (result == 1) savePacketState(workDir, state);
    freeAreaList();
    return result;
}
