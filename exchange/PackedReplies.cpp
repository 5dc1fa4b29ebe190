/*
 * Saves and reloads the record of the last packing as one binary file in the work directory.
 * replyFileStamps takes each reply file's name, size and modification time from stat.
 * writePackedRecord lays these out after a four-byte tag as big-endian, length-prefixed fields and
 * writes them atomically. readPackedRecord walks the same layout with Reader and refuses anything
 * short, mistagged or with bytes left over.
 */
#include "exchange/PackedReplies.h"

#include "sys/AtomicFile.h"
#include "sys/CaseFile.h"
#include "sys/FileInDir.h"
#include "sys/WholeFile.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Every record starts with these four bytes; a file that does not is not read as a record.
const char magic[] = "KPKD";

// Most significant byte first: value 0x0102 with bytes 2 appends 0x01 then 0x02, which is the
// order Reader::number rebuilds.
void putBigEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads the record's fields in order; any field that runs past the end fails the whole read.
class Reader {
  public:
    // Holds a reference, so the string must outlive the Reader; readPackedRecord keeps it in a
    // local that does.
    explicit Reader(const std::string& data) : data_(data) {}
    bool number(uint64_t& value, int bytes) {
        if (data_.size() - pos_ < static_cast<size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | static_cast<unsigned char>(data_[pos_++]);
        return true;
    }
    bool text(std::string& value, size_t length) {
        if (data_.size() - pos_ < length) return false;
        value = data_.substr(pos_, length);
        pos_ += length;
        return true;
    }
    bool atEnd() const { return pos_ == data_.size(); }

  private:
    const std::string& data_;
    size_t pos_ = 0;
};
} // namespace

// The names come in a fixed order, so two calls on unchanged files give equal vectors that can be
// compared whole. A name that stat cannot reach is left out.
std::vector<ReplyFileStamp> replyFileStamps(const std::string& workDir) {
    std::vector<ReplyFileStamp> stamps;
    for (const char* name : {"REPLIES", "R0.MSG", "R1.MSG", "R2.MSG"}) {
        std::string path = findFileNoCase(fileInDir(name, workDir));
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        ReplyFileStamp stamp;
        // With no '/' in the path, npos + 1 is 0 and the whole path is kept.
        stamp.name = path.substr(path.find_last_of('/') + 1);
        stamp.size = static_cast<uint64_t>(st.st_size);
        stamp.seconds = st.st_mtim.tv_sec;
        stamp.nanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
        stamps.push_back(stamp);
    }
    return stamps;
}

std::string packedRecordPath(const std::string& workDir) {
    return fileInDir("KELVARA.PKD", workDir);
}

bool writePackedRecord(const std::string& workDir, const PackedReplies& record) {
    // Each length must fit its prefix field. For example, an archive path of 9 bytes gives a
    // 16-byte head (4 + 2 + 9 + 1), and a file named REPLIES adds 1 + 7 + 8 + 8 + 4 = 28 bytes.
    if (record.archive.size() > 0xFFFF || record.files.size() > 0xFF) return false;
    std::string data(magic, 4);
    putBigEndian(data, record.archive.size(), 2);
    data += record.archive;
    putBigEndian(data, record.files.size(), 1);
    for (const ReplyFileStamp& f : record.files) {
        if (f.name.size() > 0xFF) return false;
        putBigEndian(data, f.name.size(), 1);
        data += f.name;
        putBigEndian(data, f.size, 8);
        putBigEndian(data, static_cast<uint64_t>(f.seconds), 8);
        putBigEndian(data, f.nanoseconds, 4);
    }
    return writeFileAtomically(packedRecordPath(workDir), data) == WriteResult::ok;
}

bool readPackedRecord(const std::string& workDir, PackedReplies& record) {
    std::string data;
    if (!readWholeFile(packedRecordPath(workDir), data)) return false;
    Reader r(data);
    std::string head;
    uint64_t length = 0, count = 0;
    if (!r.text(head, 4) || head != magic || !r.number(length, 2) ||
        !r.text(record.archive, length) || !r.number(count, 1))
        return false;
    record.files.clear();
    for (uint64_t i = 0; i < count; ++i) {
        ReplyFileStamp f;
        uint64_t seconds = 0, nanoseconds = 0;
        if (!r.number(length, 1) || !r.text(f.name, length) || !r.number(f.size, 8) ||
            !r.number(seconds, 8) || !r.number(nanoseconds, 4))
            return false;
        f.seconds = static_cast<int64_t>(seconds);
        f.nanoseconds = static_cast<uint32_t>(nanoseconds);
        record.files.push_back(f);
    }
    // Trailing bytes after the last file make the whole record invalid.
    return r.atEnd();
}

void removePackedRecord(const std::string& workDir) {
    ::unlink(packedRecordPath(workDir).c_str());
}
