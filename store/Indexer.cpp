#include "store/Indexer.h"

#include "store/AreaFiles.h"
#include "store/AreaList.h"
#include "store/FileOps.h"
#include "store/FileScanner.h"
#include "store/FileSignature.h"
#include "store/MessageParser.h"
#include "store/StoreReporter.h"
#include "sys/CaseFile.h"
#include "sys/VisibleText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

namespace {
constexpr size_t areasLinePiece =
    maxAreasLine; // an area list line is seen through a 256-byte buffer
constexpr size_t writeChunk = 64 * 1024;
constexpr size_t indexWindow = 1024 * 1024;

// Where to cut 'text' to at most 'n' bytes without splitting a UTF-8 sequence.
size_t cutPoint(std::string_view text, size_t n) {
    if (n >= text.size()) return text.size();
    size_t p = n;
    auto continuation = [&](size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    while (p > 0 && n - p < 3 && continuation(p))
        --p;
    // Only a lead byte that starts the broken sequence moves the cut; other bytes are not UTF-8.
    if (p < n && (static_cast<unsigned char>(text[p]) & 0xC0) == 0xC0) return p;
    return n;
}

// The index file, made or emptied; never through a link, so that an index cannot be written
// over a file elsewhere.
std::FILE* openIndexFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

bool writeAll(std::FILE* f, const std::string& data) {
    return data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
}

// The index line of one message; see appendIndexLine.
void appendLine(int64_t offsetValue, std::string_view length, std::string_view threadMarks,
                std::string_view subject, std::string_view from, std::string_view date,
                std::string_view lines, std::string& out) {
    char offset[24];
    const size_t offsetLength = static_cast<size_t>(
        std::to_chars(offset, offset + sizeof offset, offsetValue).ptr - offset);
    std::string_view fields[4] = {subject, from, date, lines};
    size_t fixed = offsetLength + length.size() + threadMarks.size() + 7;
    size_t budget = maxIndexLine > fixed ? maxIndexLine - fixed : 0;
    size_t total = 0, longest = 0;
    for (std::string_view f : fields) {
        total += f.size();
        longest = std::max(longest, f.size());
    }
    if (total > budget) {
        // The largest cap that fits: shorten the longest fields first, down to a common length.
        size_t lo = 0, hi = longest;
        while (lo < hi) {
            size_t cap = (lo + hi + 1) / 2, sum = 0;
            for (std::string_view f : fields)
                sum += std::min(f.size(), cap);
            if (sum <= budget)
                lo = cap;
            else
                hi = cap - 1;
        }
        for (std::string_view& f : fields)
            f = f.substr(0, cutPoint(f, lo));
    }
    out.append(offset, offsetLength);
    out += '\t';
    out.append(fields[0]);
    out += '\t';
    out.append(fields[1]);
    out += '\t';
    out.append(fields[2]);
    out += '\t';
    out.append(length);
    out += '\t';
    out.append(threadMarks);
    out += '\t';
    out.append(fields[3]);
    out += '\n';
}
} // namespace

void appendIndexLine(const TIndexEntry& entry, std::string& out) {
    appendLine(entry.offset, entry.length, entry.threadMarks, entry.subject, entry.from, entry.date,
               entry.lines, out);
}

std::optional<AreasLine> splitAreasLine(std::string_view line) {
    size_t first = line.find('\t');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = line.find('\t', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    return AreasLine{line.substr(0, first), line.substr(first + 1, second - first - 1),
                     line.substr(second + 1)};
}

namespace {
// indexArea over paths already found in their letter case.
long indexFoundArea(const std::string& msgPath, const std::string& idxPath, char kind,
                    bool inPlace) {
    // The file is seen in place, a window at a time: bodies are passed over unread (the kinds
    // with a stated length) or searched for the next separator without copying, and memory stays
    // the window's whatever the file's size.
    TFileScanner in;
    if (!in.open(msgPath, indexWindow,
                 inPlace ? TFileScanner::Access::map : TFileScanner::Access::read))
        return 0;
    // Each message's line goes out as soon as it is read, a chunk at a time, so that memory stays
    // the same however many messages the area holds. The index file is made at the first one.
    static constexpr char marks[] = ">>>>>>>>>>";
    TMessageFields m;
    std::FILE* f = nullptr;
    std::string out;
    long count = 0;
    bool ok = true;
    int err = 0;
    auto flush = [&] {
        errno = 0;
        ok = writeAll(f, out);
        if (!ok) err = errno;
        out.clear();
    };
    while (ok && !storeMemoryLow() && readMessage(in, m, kind) == 1) {
        if (!f) {
            f = openIndexFile(idxPath);
            if (!f) {
                storeError("Unable to create " + idxPath + " file\n" + lastErrorText());
                return -1;
            }
            out.reserve(writeChunk + maxIndexLine);
        }
        char length[24];
        const char* lengthEnd = std::to_chars(length, length + sizeof length, m.length).ptr;
        appendLine(m.offset, std::string_view(length, static_cast<size_t>(lengthEnd - length)),
                   std::string_view(marks, static_cast<size_t>(m.references)), m.subject, m.from,
                   m.date, m.lines, out);
        ++count;
        if (out.size() >= writeChunk) flush();
    }
    if (!f) return 0;
    if (ok && !out.empty()) flush();
    if (!closeWritten(f, idxPath, ok, err)) return -1;
    return count;
}

// One message for a list of areas: the name alone when there is one, else how many and the
// first few, so that a list of thousands still gives one box.
std::string namesText(const std::vector<std::string>& names, const char* one, const char* many) {
    if (names.size() == 1) return visibleText(names[0]) + one;
    return std::to_string(names.size()) + many + nameList(names);
}

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}
} // namespace

long indexArea(const std::string& msgPath, const std::string& idxPath, char kind, bool inPlace) {
    return indexFoundArea(findFileNoCase(msgPath), findFileNoCase(idxPath), kind, inPlace);
}

void readAreaKinds(TAreaCollection& areas, const std::string& dir, const std::string& listName) {
    auto upper = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    };
    TFileScanner list;
    if (!list.open(findFileNoCase(fileInDir(listName, dir)))) return;
    std::unordered_map<std::string, bool> mailFiles;
    char line[areasLinePiece + 1];
    while (size_t n = list.getLine(line, areasLinePiece)) {
        if (n == areasLinePiece && line[n - 1] != '\n') list.skipLine();
        std::optional<AreasLine> fields = splitAreasLine(std::string_view(line, n));
        if (!fields) break;
        mailFiles[upper(std::string(fields->prefix) + ".msg")] = kindIsMail(fields->kind);
    }
    for (ccIndex i = 0; i < areas.getCount(); ++i) {
        TAreaEntry* area = areas.entry(i);
        const size_t slash = area->msgPath.rfind('/');
        const std::string name =
            slash == std::string::npos ? area->msgPath : area->msgPath.substr(slash + 1);
        auto it = mailFiles.find(upper(name));
        if (it != mailFiles.end()) area->mail = it->second;
    }
}

int indexPacket(TAreaCollection& areas, const std::string& bookmarkPath, const std::string& dir,
                const std::string& listName, const IndexOptions& options) {
    // Every name of the list is looked up in one reading of the directory.
    NoCaseDirectory files(dir);
    std::string listPath = files.find(listName);
    bool corrupt = false;
    std::vector<std::string> unknown, unsafe;
    {
        TFileScanner list;
        if (!list.open(listPath)) {
            storeError("Unable to read " + listPath + " file\n" + lastErrorText());
            return -1;
        }
        char line[areasLinePiece + 1];
        while (!storeMemoryLow()) {
            size_t n = list.getLine(line, areasLinePiece);
            if (n == 0) break;
            // Only the first 255 bytes of a longer line count; the rest is not a line of its own.
            if (n == areasLinePiece && line[n - 1] != '\n') list.skipLine();
            std::optional<AreasLine> fields = splitAreasLine(std::string_view(line, n));
            if (!fields) {
                corrupt = true;
                break;
            }
            char letter = fields->kind.empty() ? '\0' : fields->kind[0];
            char indexed = fields->kind.size() < 2 ? '\0' : fields->kind[1];
            if (letter == '\0' || !std::strchr("umMbB", letter)) {
                unknown.emplace_back(fields->name);
                continue;
            }
            if (checkAreaFiles(fields->prefix, options.packetList) != AreaFilesCheck::usable) {
                unsafe.emplace_back(fields->name);
                continue;
            }
            std::string prefix(fields->prefix);
            std::string msgPath = files.find(prefix + ".msg");
            bool brought = true;
            if (options.messageFiles) {
                const auto& given = *options.messageFiles;
                auto it = std::find_if(given.begin(), given.end(), [&](const std::string& g) {
                    return equalNoCase(g, prefix + ".msg");
                });
                brought = it != given.end();
                msgPath = fileInDir(brought ? *it : prefix + ".msg", dir);
            }
            std::string idxPath;
            long count = 0;
            // An area of a known kind that is not marked for indexing is listed as an area
            // without messages: count 0, no index file, no bookmark bytes.
            if (indexed == 'n') {
                idxPath = files.find(prefix + ".idx");
                count = brought ? indexFoundArea(msgPath, idxPath, letter, options.packetList) : 0;
                if (count == 0) idxPath.clear();
                storeSpinnerTick();
            }
            auto* area = new TAreaEntry(areaTitle(count, fields->name), msgPath, idxPath);
            area->mail = kindIsMail(fields->kind);
            if (areas.insert(area) < 0) delete area;
        }
    }
    if (!unknown.empty())
        storeError(namesText(unknown, " news group is in an unknown format",
                             " news groups are in an unknown format: "));
    if (!unsafe.empty())
        storeError(namesText(unsafe, " is left out: its file name is unsafe",
                             " areas are left out, as their file names are unsafe: "));
    if (corrupt) storeError("AREAS file corrupt, Restore news pointers and get mail again");
    if (options.listCorrupt) *options.listCorrupt = corrupt;

    std::string bookmark = files.findPath(bookmarkPath);
    std::FILE* f = std::fopen(bookmark.c_str(), "r+b");
    if (!f) f = std::fopen(bookmark.c_str(), "wb");
    if (!f) {
        storeError("Unable to create " + bookmarkPath + "\n" + lastErrorText());
        return 0;
    }
    // Fresh marks for every area; bytes beyond them in an older, longer file stay as they were.
    static const char zeros[4096] = {};
    errno = 0;
    bool ok = std::fwrite(FileSignature, 1, fileSignatureSize, f) == fileSignatureSize;
    for (ccIndex i = 0; ok && i < areas.getCount(); ++i) {
        for (long left = areaRunLength(*areas.entry(i)); ok && left > 0;) {
            size_t n = static_cast<size_t>(std::min<long>(left, sizeof zeros));
            ok = std::fwrite(zeros, 1, n, f) == n;
            left -= static_cast<long>(n);
        }
    }
    closeWritten(f, bookmarkPath, ok, ok ? 0 : errno);
    if (storeMemoryLow()) {
        storeError("Couldn't read in mail packet");
        return -1;
    }
    return 1;
}
