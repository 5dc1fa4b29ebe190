/*
 * Deletes or replaces one message of an area's message file and rewrites the files that depend on
 * its byte offsets. messageSplice reads the bytes around the message to check its kind's
 * separator, and returns the byte range to replace with the newly framed bytes. applySplice copies
 * the message file with that range swapped into a replacement file, rescans the copy with
 * readMessage to build the new index, and remaps the area's bookmark marks through realignedRun.
 * All replacement files are written and finished before any is committed, the message file first.
 */
#include "store/MessageRewrite.h"

#include "store/AreaList.h"
#include "store/FileScanner.h"
#include "store/Indexer.h"
#include "store/MessageParser.h"
#include "store/StoreReporter.h"
#include "sys/CaseFile.h"
#include "sys/ReplacementFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The start of an MMDF delimiter line; mmdfDeletion only tests whether a line begins with it.
constexpr char mmdfDelimiter[] = "\x01\x01\x01\x01";
// The copy in applySplice reads at most this many bytes per pread, so a large message file is
// never held whole.
constexpr size_t copyBlock = 64 * 1024;
// How far back the separator line of an rnews message is looked for.
constexpr int64_t rnewsLineReach = 64 * 1024;

// Owns a descriptor and closes it when the scope ends; it cannot be copied, so it is closed once,
// and a failed open (negative value) is never closed.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Reads [at, at + n) whole; false on a failed or short read.
bool readAt(int fd, int64_t at, size_t n, std::string& out) {
    out.resize(n);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, out.data() + got, n - got,
                            static_cast<off_t>(at) + static_cast<off_t>(got));
        // An interrupted read is retried, not treated as a failure.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A short read sets errno to 0, so that applySplice can tell it from a system error
            // and supply its own code.
            if (r == 0) errno = 0;
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

// The size comes from fstat, so a file that shrinks before the read fails as a short read.
bool readWhole(const std::string& path, std::string& out) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) return false;
    return readAt(f.fd, 0, static_cast<size_t>(st.st_size), out);
}

// Most significant byte first, e.g. 300 gives 00 00 01 2C, the same form as the binary length that
// sits before each message.
std::string bigEndian32(uint32_t n) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[static_cast<size_t>(i)] = static_cast<char>((n >> (24 - 8 * i)) & 0xFF);
    return b;
}

// A text that ends its last line, so that the next separator starts a line of its own.
std::string endedText(std::string text) {
    // An empty text becomes a single newline.
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

// An mbox message: every line after the first (which ends the "From " line) that starts
// "From " is written ">From ", so that it cannot start a message of its own.
std::string mboxText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        // The first line is never escaped; e.g. "a\nFrom x\n" becomes "a\n>From x\n".
        if (!first && text.compare(pos, 5, "From ") == 0) out += '>';
        out.append(text, pos, end - pos);
        first = false;
        pos = end;
    }
    return endedText(std::move(out));
}

// The rnews separator line before 'offset': where it starts, or -1 when it is not there.
int64_t rnewsLineStart(int fd, int64_t offset) {
    // The shortest separator, "#! rnews\n", is nine bytes.
    if (offset < 9) return -1;
    int64_t from = std::max<int64_t>(0, offset - rnewsLineReach);
    std::string back;
    // The byte just before the message must end the separator line.
    if (!readAt(fd, from, static_cast<size_t>(offset - from), back) || back.back() != '\n')
        return -1;
    // Searching from size - 2 passes over that final newline, to find the end of the line before
    // the separator.
    size_t nl = back.rfind('\n', back.size() - 2);
    size_t start = nl == std::string::npos ? 0 : nl + 1;
    // No newline inside a window that does not reach the file's start means the line is longer
    // than rnewsLineReach and its start cannot be found.
    if (nl == std::string::npos && from > 0) return -1;
    if (back.compare(start, 8, "#! rnews") != 0) return -1;
    return from + static_cast<int64_t>(start);
}

// The splice that deletes an MMDF message: the message and the delimiter (and empty) lines after
// it go, so that its own opening delimiter now opens the next message. When no message follows,
// the delimiters before it go instead but for the first, which closes the message before.
std::optional<TSplice> mmdfDeletion(const std::string& path, const TIndexEntry& entry) {
    // The file is scanned from its start, because only the parser knows where the run of delimiter
    // and empty lines that opens this message begins.
    TFileScanner in;
    if (!in.open(path)) return std::nullopt;
    TMessageFields m;
    int64_t runStart = -1;
    for (;;) {
        int64_t before = in.tell();
        if (readMessage(in, m, 'M') != 1) break;
        if (m.offset == entry.offset) {
            runStart = before;
            break;
        }
    }
    // The entry's offset matches no message the parser finds.
    if (runStart < 0) return std::nullopt;
    const int64_t length = entry.lengthValue();
    in.seek(entry.offset + length);
    // Passes over the closing delimiters and empty lines after the message, up to the next
    // message's opening run.
    while (in.startsWith(mmdfDelimiter) || in.startsWith("\n"))
        if (!in.skipLine()) break;
    TSplice s;
    s.start = entry.offset;
    s.end = in.tell();
    if (in.atEnd()) {
        s.end = in.size();
        in.seek(runStart);
        // When the run before the message is a single line, skipping it lands on entry.offset and
        // the start stays there.
        if (in.skipLine() && in.tell() < entry.offset) s.start = in.tell();
    }
    return s;
}
} // namespace

std::optional<TSplice> messageSplice(const std::string& msgPath, char kind,
                                     const TIndexEntry& entry,
                                     const std::optional<std::string>& newText) {
    // Resolves the path case-insensitively.
    const std::string path = findFileNoCase(msgPath);
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) return std::nullopt;
    const int64_t offset = entry.offset;
    const int64_t length = entry.lengthValue();
    // An entry that reaches past the file's end is refused before any bytes are read.
    if (offset < 0 || length < 0 || offset + length > st.st_size) return std::nullopt;
    const bool edit = newText.has_value();
    TSplice s;
    s.start = offset;
    s.end = offset + length;
    switch (kind) {
    case 'b':
    case 'B': {
        std::string head;
        if (offset < 4 || !readAt(f.fd, offset - 4, 4, head) ||
            head != bigEndian32(static_cast<uint32_t>(length)))
            return std::nullopt;
        // The four length bytes go too; e.g. offset 104, length 300 gives [100, 404), and an edit
        // writes a new length before the text.
        s.start = offset - 4;
        if (edit) s.bytes = bigEndian32(static_cast<uint32_t>(newText->size())) + *newText;
        return s;
    }
    case 'm': {
        std::string head;
        if (offset < 5 || !readAt(f.fd, offset - 5, 5, head) || head != "From ")
            return std::nullopt;
        // An edit keeps the "From " bytes, so the new text's first line follows them on the
        // envelope line. A deletion also takes those five bytes, and the envelope rest goes with
        // the message.
        if (edit)
            s.bytes = mboxText(*newText);
        else
            s.start = offset - 5;
        return s;
    }
    case 'u': {
        s.start = rnewsLineStart(f.fd, offset);
        if (s.start < 0) return std::nullopt;
        // The new separator states the new text's length, so the parser can read past the message.
        if (edit) s.bytes = "#! rnews " + std::to_string(newText->size()) + "\n" + *newText;
        return s;
    }
    case 'M':
        if (edit) {
            // Only the message bytes change; the delimiters around it stay.
            s.bytes = endedText(*newText);
            return s;
        }
        return mmdfDeletion(path, entry);
    default:
        return std::nullopt;
    }
}

std::string realignedRun(const std::string& oldRun, const std::vector<int64_t>& oldOffsets,
                         const std::vector<int64_t>& newOffsets, const TSplice& splice) {
    // The shift of every byte after the splice; e.g. [100, 404) replaced by 200 bytes gives -104,
    // so an old message at 500 is now at 396.
    const int64_t delta = static_cast<int64_t>(splice.bytes.size()) - (splice.end - splice.start);
    std::map<int64_t, unsigned char> kept;
    unsigned char changed = 0;
    for (size_t i = 0; i < oldOffsets.size(); ++i) {
        const unsigned char mark = i < oldRun.size() ? static_cast<unsigned char>(oldRun[i]) : 0;
        const int64_t o = oldOffsets[i];
        if (o < splice.start)
            kept[o] = mark;
        else if (o >= splice.end)
            kept[o + delta] = mark;
        else
            changed |= mark;
    }
    const int64_t newEnd = splice.start + static_cast<int64_t>(splice.bytes.size());
    std::string run;
    run.reserve(newOffsets.size());
    for (int64_t o : newOffsets) {
        auto it = kept.find(o);
        if (it != kept.end())
            run += static_cast<char>(it->second);
        else
            run += static_cast<char>(o >= splice.start && o < newEnd ? changed : 0);
    }
    return run;
}

namespace {
// The offsets of an index file's lines, in file order.
bool indexOffsets(const std::string& idxPath, std::vector<int64_t>& out) {
    std::string text;
    if (!readWhole(idxPath, text)) return false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        int64_t value = 0;
        std::from_chars(text.data() + pos, text.data() + end, value);
        out.push_back(value);
        pos = end + 1;
    }
    return true;
}

void reportError(const std::string& first) {
    // Appends the text of the last system error to the message.
    storeError(first + "\n" + lastErrorText());
}
} // namespace

long applySplice(const TAreaFiles& area, const TSplice& splice, ChangeReport how) {
    const std::string msgPath = findFileNoCase(area.msgPath);
    const std::string idxPath = findFileNoCase(area.idxPath);
    const std::string bookmark = findFileNoCase(area.bookmarkPath);
    auto messageFailed = [&] {
        reportError(how == ChangeReport::deleting ? std::string("Unable to delete message")
                                                  : "Error changing message in " + area.msgPath);
    };

    // The old marks, and which messages they belong to.
    std::vector<int64_t> oldOffsets;
    // The old offsets are read before anything changes, so that the marks can be mapped to them.
    if (!indexOffsets(idxPath, oldOffsets)) {
        reportError("Unable to read " + area.idxPath);
        return -1;
    }
    std::string marks;
    if (!readWhole(bookmark, marks) || static_cast<int64_t>(marks.size()) < area.runOffset) {
        // When errno is 0, as after a bookmark shorter than the run's start or a short read,
        // EINVAL gives the report an error text.
        if (errno == 0) errno = EINVAL;
        reportError("Unable to read " + area.bookmarkPath);
        return -1;
    }

    // The new message file.
    ReplacementFile msgOut;
    {
        Fd in(::open(msgPath.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !msgOut.create(msgPath)) {
            messageFailed();
            return -1;
        }
        auto copy = [&](int64_t from, int64_t to) {
            std::string block;
            while (from < to) {
                size_t n = static_cast<size_t>(std::min<int64_t>(to - from, copyBlock));
                if (!readAt(in.fd, from, n, block) || !msgOut.write(block)) return false;
                from += static_cast<int64_t>(n);
            }
            return true;
        };
        // The copy is written as the bytes before the splice, then the new bytes, then the bytes
        // after it.
        if (!copy(0, splice.start) || !msgOut.write(splice.bytes) ||
            !copy(splice.end, st.st_size) || !msgOut.finish()) {
            messageFailed();
            return -1;
        }
    }

    // Its index.
    std::vector<int64_t> newOffsets;
    std::string index;
    {
        TFileScanner in;
        // The temporary copy is parsed, so the offsets are those of the new file.
        if (!in.open(msgOut.tempPath())) {
            messageFailed();
            return -1;
        }
        TMessageFields m;
        while (readMessage(in, m, area.kind) == 1) {
            // 24 characters hold any int64_t in decimal, which needs at most 20.
            char length[24];
            const char* end = std::to_chars(length, length + sizeof length, m.length).ptr;
            // The count of References marks becomes that many '>' characters.
            TIndexEntry e(m.offset, std::string(static_cast<size_t>(m.references), '>'), m.subject,
                          m.from, m.date,
                          std::string_view(length, static_cast<size_t>(end - length)), m.lines);
            appendIndexLine(e, index);
            newOffsets.push_back(m.offset);
        }
        // A read error must be told apart from the plain end of the messages.
        if (in.failed()) {
            messageFailed();
            return -1;
        }
    }
    ReplacementFile idxOut;
    // No index file is made when no message is left; the old one is unlinked after the message
    // file is committed.
    if (!newOffsets.empty()) {
        if (!idxOut.create(idxPath)) {
            reportError("Unable to create " + area.idxPath + " file");
            return -1;
        }
        if (!idxOut.write(index) || !idxOut.finish()) {
            reportError("Unable to write to " + area.idxPath);
            return -1;
        }
    }

    // The bookmark file with the area's run realigned; the runs of later areas follow it.
    const size_t runStart = static_cast<size_t>(area.runOffset);
    // A negative runLength counts as 0, and the run is cut to the bytes present; e.g. 50 bytes,
    // runOffset 40 and runLength 20 give 10.
    const size_t runLength =
        std::min(static_cast<size_t>(std::max(0L, area.runLength)), marks.size() - runStart);
    std::string run =
        realignedRun(marks.substr(runStart, runLength), oldOffsets, newOffsets, splice);
    ReplacementFile bkmOut;
    // The area's run, now one byte per new message, goes between the untouched bytes before and
    // after it.
    if (!bkmOut.create(bookmark) || !bkmOut.write(std::string_view(marks).substr(0, runStart)) ||
        !bkmOut.write(run) || !bkmOut.write(std::string_view(marks).substr(runStart + runLength)) ||
        !bkmOut.finish()) {
        reportError("Unable to write to " + area.bookmarkPath);
        return -1;
    }

    // Everything is on disk: the renames.
    if (!msgOut.commit()) {
        messageFailed();
        return -1;
    }
    if (newOffsets.empty()) {
        ::unlink(idxPath.c_str());
    } else if (!idxOut.commit()) {
        reportError("Unable to write to " + area.idxPath);
        return -1;
    }
    if (!bkmOut.commit()) {
        reportError("Unable to write to " + area.bookmarkPath);
        return -1;
    }
    return static_cast<long>(newOffsets.size());
}
