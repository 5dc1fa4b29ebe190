/*
 * Keeps the queued messages in one file in the state directory. The path appends the name to
 * stateDir directly, so stateDir must already end in a separator. Reading decodes the
 * length-prefixed records, adding re-encodes every record read plus the new one and writes the
 * whole file atomically, and clearing unlinks it.
 */
#include "sync/PendingMail.h"

#include "sys/AtomicFile.h"
#include "sys/WholeFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

std::string pendingMailPath(const std::string& stateDir) {
    return stateDir + "pending.mail";
}

std::vector<std::string> readPendingMail(const std::string& stateDir) {
    std::vector<std::string> out;
    std::string bytes;
    if (!readWholeFile(pendingMailPath(stateDir), bytes)) return out;
    size_t at = 0;
    // 'at' never passes the size, so the subtraction cannot wrap. A length larger than what is
    // left ends the loop and keeps the records before it.
    while (bytes.size() - at >= 4) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length = (length << 8) | static_cast<unsigned char>(bytes[at + i]);
        at += 4;
        if (length > bytes.size() - at) break;
        out.push_back(bytes.substr(at, length));
        at += length;
    }
    return out;
}

bool addPendingMail(const std::string& stateDir, const std::string& message, std::string& error) {
    const std::string path = pendingMailPath(stateDir);
    std::string bytes;
    for (const std::string& m : readPendingMail(stateDir)) {
        // Shifts 24, 16, 8, 0 write the size high byte first; 300 bytes gives 00 00 01 2C.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((m.size() >> shift) & 0xff);
        bytes += m;
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((message.size() >> shift) & 0xff);
    bytes += message;
    if (writeFileAtomically(path, bytes) != WriteResult::ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void clearPendingMail(const std::string& stateDir) {
    ::unlink(pendingMailPath(stateDir).c_str());
}
