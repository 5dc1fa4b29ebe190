/*
 * Stores replies in the work directory. REPLIES lists each reply file by its prefix, and R0.MSG
 * (news) and R1.MSG (mail) hold entries framed by a 4-byte big-endian length. storeNewsReply and
 * storeMailReply open the file, registering it in REPLIES once, and build the header.
 * finishReplyEntry adds Message-ID, Lines, any MIME lines, the text and the signature.
 * appendReplyEntry locks the file, trims a torn tail, writes, syncs and sets repliesChanged. Every
 * failure is reported in a message box.
 */
#include "replies/ReplyPacket.h"

#include "store/HeaderEncode.h"
#include "store/SetupRecord.h"
#include "sys/AtomicFile.h"
#include "sys/CaseFile.h"
#include "sys/ChildProcess.h"
#include "sys/FileInDir.h"
#include "sys/MessageId.h"
#include "ui/MsgBox.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Set true by each entry appended.
bool repliesChanged = false;

// finishReplyEntry takes each Message-ID through this pointer, so it can be replaced; the default
// uses the host domain and the current time.
std::string (*replyMessageId)() = [] { return newMessageId(hostDomain(), std::time(nullptr)); };

namespace {

std::string workDir() {
    return fieldText(setup.paths.workDir);
}

std::string inWorkDir(const std::string& name) {
    return findFileNoCase(fileInDir(name, workDir()));
}

// The format takes the path first, then the error text.
void reportFile(const char* format, const std::string& path, int err) {
    messageBox(mfError | mfOKButton, format, path.c_str(), systemErrorText(err).c_str());
}

// The whole file; false with errno set when it cannot be read.
bool readWhole(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // out is cleared only after the open succeeded; a failed open leaves it as it was.
    out.clear();
    char buf[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            // errno is kept across close, so the caller sees the read error.
            errno = err;
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Whether a line of REPLIES begins with the prefix. The lines are looked at in pieces of 19
// bytes, so a piece of a longer line that begins with it counts too.
bool listsPrefix(std::string_view list, std::string_view prefix) {
    // Example: a 40-byte line is looked at from bytes 0, 19 and 38, so a prefix at byte 19 matches
    // too.
    constexpr size_t piece = 19;
    size_t i = 0;
    while (i < list.size()) {
        size_t end = list.find('\n', i);
        // The piece's end includes its line feed; a last line without one ends at the list's end.
        end = end == std::string_view::npos ? list.size() : end + 1;
        while (i < end) {
            size_t n = std::min(piece, end - i);
            if (list.substr(i, n).substr(0, prefix.size()) == prefix) return true;
            i += n;
        }
    }
    return false;
}

bool preadFully(int fd, char* buf, size_t n, int64_t at) {
    while (n > 0) {
        ssize_t r = ::pread(fd, buf, n, at);
        if (r < 0 && errno == EINTR) continue;
        // End of file before n bytes is a failure too; errno is then left as it was.
        if (r <= 0) return false;
        buf += r;
        n -= static_cast<size_t>(r);
        at += r;
    }
    return true;
}

bool pwriteFully(int fd, const char* buf, size_t n, int64_t at) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, buf, n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A write of 0 bytes sets ENOSPC, so the caller always has an errno to report.
            if (w == 0) errno = ENOSPC;
            return false;
        }
        buf += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

void appendHeader(std::string& out, std::string_view name, std::string_view value, bool always) {
    // With always set, an empty value still gives a line, for example "Subject: \n".
    if (value.empty() && !always) return;
    out.append(name).append(value).push_back('\n');
}

template <class Record> bool recordHasEightBit(const Record& record) {
    // Every byte of the record is looked at, the unused ends of its fields too.
    const auto* bytes = reinterpret_cast<const char*>(&record);
    return hasEightBit(std::string_view(bytes, sizeof record));
}

// Said after the header lines of an entry with any byte above 127: the text is UTF-8, sent as
// it is.
constexpr std::string_view mimeLines = "MIME-Version: 1.0\n"
                                       "Content-Type: text/plain; charset=UTF-8\n"
                                       "Content-Transfer-Encoding: 8bit\n";

} // namespace

ReplyEntry::~ReplyEntry() {
    // Closes a descriptor left open when the entry was never appended.
    if (fd >= 0) ::close(fd);
}

std::string_view replyListLine(int kind) {
    switch (kind) {
    case 0:
        return "R0\tnews\tBn\n";
    case 1:
        return "R1\tmail\tbn\n";
    // Any kind other than 0 and 1 gives the R2 line.
    default:
        return "R2\tmail\tbn\n";
    }
}

bool openReplyFile(const char* prefix, int kind, ReplyEntry& entry) {
    const std::string listPath = inWorkDir("REPLIES");
    std::string list;
    if (!readWhole(listPath, list)) {
        // A missing REPLIES counts as an empty list; any other read error is reported as a failure
        // to create it.
        if (errno != ENOENT) {
            reportFile("Unable to create %s\n%s", listPath, errno);
            return false;
        }
        list.clear();
    }
    // The file's line is added only when no line begins with its prefix, so it is listed once.
    if (!listsPrefix(list, prefix)) {
        // The list is rewritten whole, so a failure leaves the old one.
        if (!list.empty() && list.back() != '\n') list.push_back('\n');
        list.append(replyListLine(kind));
        WriteResult r = writeFileAtomically(listPath, list);
        if (r != WriteResult::ok) {
            reportFile(r == WriteResult::createFailed ? "Unable to create %s\n%s"
                                                      : "Unable to write to %s\n%s",
                       listPath, errno);
            return false;
        }
    }

    entry.path = inWorkDir(std::string(prefix) + ".MSG");
    // A descriptor left from an earlier open is closed, so reusing an entry does not leak it.
    if (entry.fd >= 0) ::close(entry.fd);
    // Without O_TRUNC or O_APPEND, the stored entries stay; the new entry's position is chosen by
    // appendReplyEntry.
    entry.fd = ::open(entry.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (entry.fd < 0) {
        reportFile("Unable to create %s\n%s", entry.path, errno);
        return false;
    }
    entry.message.clear();
    return true;
}

// Walks the 4-byte big-endian lengths from the start and returns the end of the last whole entry.
// It stops at the first length running past the end, with fewer than 4 bytes left, or on a failed
// read. Example: in a 30-byte file, a first length of 10 puts pos at 14; a next length of 20
// exceeds 30 - 14 - 4 = 12, so 14 is returned. -1 comes only from a failed fstat.
int64_t wholeEntriesEnd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    const int64_t size = st.st_size;
    int64_t pos = 0;
    unsigned char len[4];
    while (size - pos >= 4 && preadFully(fd, reinterpret_cast<char*>(len), 4, pos)) {
        // The first byte is widened to 64 bits before the shift, so a length of 2^31 or more does
        // not overflow.
        const int64_t n = (int64_t{len[0]} << 24) | (len[1] << 16) | (len[2] << 8) | len[3];
        if (n > size - pos - 4) break;
        pos += 4 + n;
    }
    return pos;
}

bool appendReplyEntry(ReplyEntry& entry) {
    // After this check, the descriptor is always closed and set to -1, whatever the outcome.
    if (entry.fd < 0) return false;
    const int fd = entry.fd;
    int err = 0;
    bool ok = true;
    // Two runs appending at once take turns.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    struct stat st {};
    // The new entry starts right after the last whole entry, not at the file's size.
    int64_t start = ::fstat(fd, &st) == 0 ? wholeEntriesEnd(fd) : -1;
    if (start < 0) {
        ok = false;
        err = errno;
    } else if (start != st.st_size && ::ftruncate(fd, start) != 0) {
        // What an interrupted append left behind would hide the new entry from the packet maker.
        ok = false;
        err = errno;
    }
    // The length must fit the 4-byte frame.
    if (ok && entry.message.size() > UINT32_MAX) {
        ok = false;
        err = EFBIG;
    }
    if (ok) {
        // Example: a 300-byte message gets the frame bytes 00 00 01 2C.
        const auto n = static_cast<uint32_t>(entry.message.size());
        std::string bytes;
        bytes.reserve(entry.message.size() + 4);
        bytes.push_back(static_cast<char>(n >> 24));
        bytes.push_back(static_cast<char>(n >> 16));
        bytes.push_back(static_cast<char>(n >> 8));
        bytes.push_back(static_cast<char>(n));
        bytes += entry.message;
        // pwriteFully and fsync set errno on their failures, so err is taken right after them.
        errno = 0;
        if (!pwriteFully(fd, bytes.data(), bytes.size(), start) || ::fsync(fd) != 0) {
            ok = false;
            err = errno;
            // Take back whatever part of the entry reached the file.
            if (::ftruncate(fd, start) == 0) ::fsync(fd);
        }
    }
    ::flock(fd, LOCK_UN);
    // A failed close counts only when everything before it succeeded, so the first error is the
    // one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    entry.fd = -1;
    if (!ok) {
        reportFile("Unable to write to %s\n%s", entry.path, err);
        return false;
    }
    repliesChanged = true;
    return true;
}

std::string newsHeader(const NewsReplyRecord& record, std::string_view references) {
    std::string out;
    // Newsgroups and Subject are always written, the other headers only when they have a value.
    // Newsgroups and Followup-To go as typed, and the texts are encoded.
    appendHeader(out, "Newsgroups: ", fieldText(record.newsgroups), true);
    appendHeader(out, "Subject: ", encodeHeaderText(fieldText(record.subject)), true);
    appendHeader(out, "References: ", references, false);
    appendHeader(out, "Followup-To: ", fieldText(record.followupTo), false);
    appendHeader(out, "Keywords: ", encodeHeaderText(fieldText(record.keywords)), false);
    appendHeader(out, "Summary: ", encodeHeaderText(fieldText(record.summary)), false);
    appendHeader(out, "Reply-To: ", encodeAddressText(fieldText(record.replyTo)), false);
    return out;
}

std::string mailHeader(const MailReplyRecord& record, std::string_view inReplyTo,
                       std::string_view references) {
    std::string out;
    // To and Subject are always written; In-Reply-To and References go as given.
    appendHeader(out, "To: ", encodeAddressText(fieldText(record.to)), true);
    appendHeader(out, "Subject: ", encodeHeaderText(fieldText(record.subject)), true);
    appendHeader(out, "In-Reply-To: ", inReplyTo, false);
    appendHeader(out, "References: ", references, false);
    appendHeader(out, "Keywords: ", encodeHeaderText(fieldText(record.keywords)), false);
    appendHeader(out, "Summary: ", encodeHeaderText(fieldText(record.summary)), false);
    appendHeader(out, "Reply-To: ", encodeAddressText(fieldText(record.replyTo)), false);
    return out;
}

// One trailing Ctrl-Z is dropped and each CR LF becomes LF, while a lone CR stays. Lines are
// counted in pieces of 256 bytes, so a 600-byte line counts 3. Example: "ab\r\ncd\x1a" gives
// "ab\ncd" and 2 lines.
EditedText cleanEditedText(std::string bytes) {
    EditedText out;
    if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
    out.text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out.text.push_back(bytes[i]);
    }
    constexpr size_t piece = 256;
    size_t i = 0;
    while (i < out.text.size()) {
        size_t end = out.text.find('\n', i);
        end = end == std::string::npos ? out.text.size() : end + 1;
        out.lines += static_cast<long>((end - i + piece - 1) / piece);
        i = end;
    }
    return out;
}

bool loadEditedText(const std::string& path, EditedText& out) {
    std::string bytes;
    // On failure, out is left untouched and errno tells why.
    if (!readWhole(path, bytes)) return false;
    out = cleanEditedText(std::move(bytes));
    return true;
}

std::string signatureText() {
    const std::string path = inWorkDir("KELVARA.SIG");
    std::string bytes;
    // A signature file that is missing or unreadable gives no signature.
    if (!readWhole(path, bytes)) return {};
    EditedText clean = cleanEditedText(bytes);
    // A failed rewrite leaves the old file, which is used as cleaned here all the same.
    if (clean.text != bytes) writeFileAtomically(path, clean.text);
    return clean.text;
}

bool finishReplyEntry(ReplyEntry& entry, const std::string& textPath, long lineCount) {
    // Header order: the dialog headers, Message-ID, Lines, any MIME lines, a blank line, the text,
    // then the signature. lineCount is the editor's count passed in and is not counted again here.
    entry.message += "Message-ID: " + replyMessageId() + "\n";
    entry.message += "Lines: " + std::to_string(lineCount) + "\n";
    EditedText text;
    if (!loadEditedText(textPath, text)) {
        reportFile("Unable to open %s\n%s", textPath, errno);
        ::close(entry.fd);
        entry.fd = -1;
        return false;
    }
    const std::string signature = signatureText();
    // The MIME lines are added when the record, the references, the text or the signature holds a
    // byte above 127.
    if (entry.eightBit || hasEightBit(text.text) || hasEightBit(signature))
        entry.message += mimeLines;
    entry.message.push_back('\n');
    // Every line of an entry ends in a line feed, the last one of the text and of the signature
    // too.
    entry.message += text.text;
    if (!text.text.empty() && text.text.back() != '\n') entry.message.push_back('\n');
    entry.message += signature;
    if (!signature.empty() && signature.back() != '\n') entry.message.push_back('\n');
    return appendReplyEntry(entry);
}

bool storeNewsReply(const NewsReplyRecord& record, const std::string& textPath, long lineCount,
                    std::string_view references) {
    ReplyEntry entry;
    // News entries go to R0.MSG, listed in REPLIES with the kind 0 line.
    if (!openReplyFile("R0", 0, entry)) return false;
    entry.message = newsHeader(record, references);
    // References is checked as well, since it is written without encoding.
    entry.eightBit = recordHasEightBit(record) || hasEightBit(references);
    return finishReplyEntry(entry, textPath, lineCount);
}

bool storeMailReply(const MailReplyRecord& record, const std::string& textPath, long lineCount,
                    std::string_view inReplyTo, std::string_view references) {
    ReplyEntry entry;
    // Mail entries go to R1.MSG, listed with the kind 1 line.
    if (!openReplyFile("R1", 1, entry)) return false;
    entry.message = mailHeader(record, inReplyTo, references);
    entry.eightBit = recordHasEightBit(record) || hasEightBit(inReplyTo) || hasEightBit(references);
    return finishReplyEntry(entry, textPath, lineCount);
}
