#include "store/IndexReader.h"

#include "store/AreaList.h"
#include "store/FileScanner.h"
#include "store/Indexer.h"
#include "store/KillMatch.h"
#include "store/MsgList.h"
#include "store/StoreReporter.h"
#include "sys/CaseFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

bool parseIndexLine(std::string_view line, TIndexEntry& entry) {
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

    entry.offset = offset;
    entry.subject.assign(field[1]);
    entry.from.assign(field[2]);
    entry.date.assign(field[3]);
    entry.setLength(field[4]);
    entry.threadMarks.assign(field[5]);
    entry.lines.assign(field[6].empty() ? std::string_view("-") : field[6]);
    entry.flags = 0;
    entry.matchPos = -1;
    entry.matchCount = 0;
    return true;
}

int readIndex(TMsgCollection& list, const std::string& idxPath, const std::string& bookmarkPath,
              int64_t runOffset, long runLength) {
    std::vector<TIndexEntry*> entries;
    bool corrupt = false;
    {
        TFileScanner in;
        if (!in.open(findFileNoCase(idxPath))) {
            storeError("Unable to read " + idxPath + "\n" + lastErrorText());
            return 0;
        }
        TKillTest kill(subjectKillList, authorKillList);
        char line[maxIndexLine];
        while (!storeMemoryLow()) {
            size_t n = in.getLine(line, maxIndexLine);
            if (n == 0) break;
            auto entry = std::make_unique<TIndexEntry>();
            if (!parseIndexLine(std::string_view(line, n), *entry) ||
                (runLength >= 0 && static_cast<long>(entries.size()) >= runLength)) {
                corrupt = true;
                break;
            }
            if (!kill.empty() && kill.matches(entry->subject, entry->from))
                entry->flags = msgKilled;
            entry->filePos = static_cast<int32_t>(entries.size());
            entries.push_back(entry.release());
        }
    }
    list.insertAll(std::move(entries));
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
    if (storeMemoryLow()) {
        storeError("Couldn't read messages in News group");
        return 0;
    }
    return 1;
}
