/*
 * Keeps each message's mark byte (msgRead, msgKilled and other bits) in the bookmark file, where
 * each area owns a run of bytes that starts at runOffset and is areaRunLength long. unreadMessages
 * only reads the file; writeMarks and markArea change bytes in place and pass their outcome to
 * closeWritten; confirmMarkArea asks the user first and then calls markArea. The file must already
 * exist, because "r+b" fails on a missing file.
 */
#include "store/Marks.h"

#include "store/AreaList.h"
#include "store/FileOps.h"
#include "store/MsgList.h"
#include "store/StoreReporter.h"
#include "sys/CaseFile.h"
#include "sys/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <vector>

// Walks the areas in order and adds each run length to 'at', so it takes the runs to lie back to
// back from the first area's offset. Unreadable areas are not counted, but their runs still move
// 'at'. For example, with runs of 3 and 2 starting at 0, the second area's bytes are 3 and 4.
long unreadMessages(const TAreaCollection& areas, const std::string& bookmarkPath) {
    std::string marks;
    // A file that cannot be read counts as empty, so every message of a readable area counts as
    // unread.
    if (!readWholeFile(findFileNoCase(bookmarkPath), marks)) marks.clear();
    long unread = 0;
    int64_t at = runOffset(areas, 0);
    for (ccIndex i = 0; i < areas.getCount(); ++i) {
        const TAreaEntry& area = *areas.entry(i);
        const long run = areaRunLength(area);
        if (areaReadable(area)) {
            for (long n = 0; n < run; ++n) {
                const size_t byte = static_cast<size_t>(at + n);
                const auto mark = byte < marks.size() ? static_cast<uint8_t>(marks[byte]) : 0;
                if (!(mark & (msgRead | msgKilled))) ++unread;
            }
        }
        at += run;
    }
    return unread;
}

bool writeMarks(const std::string& bookmarkPath, TMsgCollection& list, int64_t runOffset) {
    const ccIndex count = list.getCount();
    if (count == 0) return true;
    // Each mark goes to the byte of the message's place in the index file. Places no entry of
    // the list holds (a message taken out after a delete) keep the bytes they have.
    std::vector<unsigned char> marks;
    std::vector<bool> held;
    // For example, entries with filePos 0, 1 and 4 give five places with 0, 1 and 4 held. Bytes
    // 0–1 and byte 4 are written, and bytes 2–3 keep what they hold.
    for (ccIndex i = 0; i < count; ++i) {
        const TIndexEntry* e = list.entry(i);
        if (e->filePos < 0) continue;
        const size_t at = static_cast<size_t>(e->filePos);
        if (at >= marks.size()) {
            marks.resize(at + 1);
            held.resize(at + 1);
        }
        marks[at] = e->flags;
        held[at] = true;
    }
    // When every entry lacks a filePos, there is nothing to write and the file is never opened.
    if (marks.empty()) return true;
    std::FILE* f = std::fopen(findFileNoCase(bookmarkPath).c_str(), "r+b");
    if (!f) {
        reportWriteFailure(bookmarkPath, errno);
        return false;
    }
    errno = 0;
    // A negative runOffset fails without writing anything.
    bool ok = runOffset >= 0;
    for (size_t from = 0; ok && from < marks.size();) {
        if (!held[from]) {
            ++from;
            continue;
        }
        size_t to = from;
        while (to < marks.size() && held[to])
            ++to;
        // One seek and one write for each stretch of held places in a row.
        ok = ::fseeko(f, static_cast<off_t>(runOffset + static_cast<int64_t>(from)), SEEK_SET) ==
                 0 &&
             std::fwrite(marks.data() + from, 1, to - from, f) == to - from;
        from = to;
    }
    return closeWritten(f, bookmarkPath, ok, errno);
}

bool markArea(const TAreaCollection& areas, ccIndex area, bool read,
              const std::string& bookmarkPath) {
    const TAreaEntry* entry = areas.entry(area);
    if (!entry) return false;
    const long count = areaRunLength(*entry);
    const int64_t offset = runOffset(areas, area);
    std::FILE* f = std::fopen(findFileNoCase(bookmarkPath).c_str(), "r+b");
    if (!f) {
        reportWriteFailure(bookmarkPath, errno);
        return false;
    }
    // An area with a run of 0 reads nothing and writes nothing, and it still succeeds.
    std::vector<unsigned char> marks(static_cast<size_t>(count));
    errno = 0;
    size_t got = 0;
    bool ok = ::fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
    if (ok) got = std::fread(marks.data(), 1, marks.size(), f);
    for (size_t i = 0; i < got; ++i)
        marks[i] = read ? (marks[i] | msgRead) : (marks[i] & ~msgRead);
    // The bytes that could be read are written back; a run cut short by the end of the file
    // is a failure, but the file is never made longer here.
    if (ok && got > 0)
        ok = ::fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 &&
             std::fwrite(marks.data(), 1, got, f) == got;
    // A short read is a failure even after the bytes read were written back.
    if (got < marks.size()) ok = false;
    return closeWritten(f, bookmarkPath, ok, errno);
}

bool confirmMarkArea(const TAreaCollection& areas, ccIndex area, bool read,
                     const std::string& bookmarkPath) {
    const TAreaEntry* entry = areas.entry(area);
    if (!entry) return false;
    std::string name(areaName(*entry));
    std::string question = read ? "Set all messages in " + name + " to read?"
                                : "Mark all messages in " + name + " as un-read?";
    // A No answer returns false and leaves the file as it is.
    if (!storeAskYesNo(question)) return false;
    return markArea(areas, area, read, bookmarkPath);
}
