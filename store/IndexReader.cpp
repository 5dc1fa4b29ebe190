#include "store/IndexReader.h"

#include "store/AreaList.h"
#include "store/EntryArena.h"
#include "store/Indexer.h"
#include "store/KillMatch.h"
#include "store/MsgList.h"
#include "store/StoreReporter.h"
#include "sys/CaseFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The fields of one index line, as they stand in it.
struct IndexFields {
    int64_t offset = 0;
    std::string_view subject, from, date, length, threadMarks, lines;
};

bool splitIndexLine(std::string_view line, IndexFields& out) {
    if (line.empty() || line.back() != '\n') return false;
    line.remove_suffix(1);
    std::string_view field[7];
    for (int i = 0; i < 6; ++i) {
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return false;
        field[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    field[6] = line;

    // The offset: a decimal number, leading blanks allowed, anything after its digits ignored.
    std::string_view o = field[0];
    size_t i = 0;
    while (i < o.size() && o[i] == ' ')
        ++i;
    if (i >= o.size() || o[i] < '0' || o[i] > '9') return false;
    int64_t offset = 0;
    for (; i < o.size() && o[i] >= '0' && o[i] <= '9'; ++i) {
        if (offset > (INT64_MAX - 9) / 10) return false;
        offset = offset * 10 + (o[i] - '0');
    }
    // The indexer never writes a longer length; one that would not fit is no index of ours.
    if (field[4].size() > maxLengthText) return false;

    out.offset = offset;
    out.subject = field[1];
    out.from = field[2];
    out.date = field[3];
    out.length = field[4];
    out.threadMarks = field[5];
    out.lines = field[6].empty() ? std::string_view("-") : field[6];
    return true;
}

void setNumbers(const IndexFields& f, TIndexEntry& entry) {
    entry.offset = f.offset;
    entry.setLength(f.length);
    entry.flags = 0;
    entry.matchPos = -1;
    entry.matchCount = 0;
}

// Reads the whole file into 'text' of 'size' bytes; false on an error (errno set). Fewer bytes
// only when the file is shorter.
bool readWhole(int fd, char* text, size_t& size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, text + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    size = got;
    return true;
}
} // namespace

bool parseIndexLine(std::string_view line, TIndexEntry& entry) {
    IndexFields f;
    if (!splitIndexLine(line, f)) return false;
    setNumbers(f, entry);
    entry.subject = f.subject;
    entry.from = f.from;
    entry.date = f.date;
    entry.threadMarks = f.threadMarks;
    entry.lines = f.lines;
    return true;
}

int readIndex(TMsgCollection& list, const std::string& idxPath, const std::string& bookmarkPath,
              int64_t runOffset, long runLength) {
    std::vector<TIndexEntry*> entries;
    bool corrupt = false, noMemory = false;
    {
        // The whole file in one read, into the list's arena: the entries' texts stay where
        // they are in it.
        const int fd = ::open(findFileNoCase(idxPath).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            const int err = errno;
            if (fd >= 0) ::close(fd);
            errno = err;
            storeError("Unable to read " + idxPath + "\n" + lastErrorText());
            return 0;
        }
        TEntryArena& arena = list.arena();
        size_t size = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
        char* text = static_cast<char*>(arena.allocate(size + 1));
        errno = 0;
        const bool read = text && readWhole(fd, text, size);
        const int err = errno;
        ::close(fd);
        if (!text) {
            storeError("Couldn't read messages in News group");
            return 0;
        }
        if (!read) {
            errno = err;
            storeError("Unable to read " + idxPath + "\n" + lastErrorText());
            return 0;
        }
        TKillTest kill(subjectKillList, authorKillList);
        std::string_view rest(text, size);
        while (!rest.empty() && !storeMemoryLow()) {
            // A line longer than an index line can be is taken cut, and found damaged.
            const size_t nl = rest.substr(0, maxIndexLine).find('\n');
            const size_t n =
                nl == std::string_view::npos ? std::min(rest.size(), maxIndexLine) : nl + 1;
            const std::string_view line = rest.substr(0, n);
            rest.remove_prefix(n);
            IndexFields f;
            void* place = arena.allocate(sizeof(TIndexEntry));
            if (!place) {
                noMemory = true;
                break;
            }
            if (!splitIndexLine(line, f) ||
                (runLength >= 0 && static_cast<long>(entries.size()) >= runLength)) {
                corrupt = true;
                break;
            }
            auto* entry = new (place) TIndexEntry();
            setNumbers(f, *entry);
            entry->subject.refer(f.subject);
            entry->from.refer(f.from);
            entry->date.refer(f.date);
            entry->threadMarks.refer(f.threadMarks);
            entry->lines.refer(f.lines);
            if (!kill.empty() && kill.matches(entry->subject, entry->from))
                entry->flags = msgKilled;
            entry->filePos = static_cast<int32_t>(entries.size());
            entries.push_back(entry);
        }
    }
    const bool big = entries.size() >= 1000;
    list.insertAll(std::move(entries));
    // Ordering a big list took many small pieces of the heap: they go back to the system now,
    // not when the heap next shrinks by itself.
    if (big) ::malloc_trim(0);
    if (corrupt) {
        storeError(
            idxPath +
            " file is corrupt or incompatible, select Restore Indexes from News Incoming menu");
        return 0;
    }

    std::FILE* f = std::fopen(findFileNoCase(bookmarkPath).c_str(), "rb");
    if (!f) {
        storeError("Unable to read " + bookmarkPath + "\n" + lastErrorText());
        return 0;
    }
    const ccIndex count = list.getCount();
    std::vector<unsigned char> marks(static_cast<size_t>(count));
    errno = 0;
    size_t got = 0;
    if (runOffset >= 0 && ::fseeko(f, static_cast<off_t>(runOffset), SEEK_SET) == 0)
        got = std::fread(marks.data(), 1, marks.size(), f);
    int err = errno;
    std::fclose(f);
    // Byte i belongs to the i-th message of the index file, whatever the list order.
    for (ccIndex i = 0; i < count; ++i) {
        TIndexEntry* e = list.entry(i);
        if (e->filePos >= 0 && static_cast<size_t>(e->filePos) < got)
            e->flags |= marks[static_cast<size_t>(e->filePos)];
    }
    if (got < marks.size()) {
        errno = err;
        storeError("Unable to read " + bookmarkPath + "\n" + lastErrorText());
        return 0;
    }
    if (noMemory || storeMemoryLow()) {
        storeError("Couldn't read messages in News group");
        return 0;
    }
    return 1;
}
