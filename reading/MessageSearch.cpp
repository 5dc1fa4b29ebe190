/*
 * Tests the messages of one area against the author, subject and text keys of a search record. The
 * constructor parses each non-empty field and, when there are text keys, sets up a body search.
 * open then holds the message file descriptor and a read buffer, which matches hands to the body
 * search for each entry. matchAll runs matches over a whole list in file order and returns the
 * results in list order.
 */
#include "reading/MessageSearch.h"

#include "store/AreaList.h"
#include "store/MsgList.h"
#include "sys/CaseFile.h"
#include "ui/MsgBox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {
std::optional<TSearchKeys> keysOf(const std::string& field) {
    // An empty field gives no keys, so matches skips that test.
    if (field.empty()) return std::nullopt;
    return parseKeys(field);
}
} // namespace

TMessageSearch::TMessageSearch(const TSearchRecord& record)
    : text_(keysOf(record.textKeys)), subject_(keysOf(record.subjectKeys)),
      author_(keysOf(record.authorKeys)) {
    if (text_) body_.emplace(*text_);
}

TMessageSearch::~TMessageSearch() {
    if (fd_ >= 0) ::close(fd_);
}

bool TMessageSearch::open(const std::string& msgPath) {
    path_ = msgPath;
    fd_ = ::open(findFileNoCase(msgPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        int err = errno;
        messageBox(mfError | mfOKButton, "Couldn't read %s\n%s", msgPath.c_str(),
                   std::strerror(err));
        return false;
    }
    // The file is read through one buffer, whatever its size: large enough that one read
    // brings a hundred messages, small enough to stay in the processor's cache.
    for (size_t size : {128u * 1024u, 4096u, 3096u, 2096u, 1096u}) {
        storage_.reset(new (std::nothrow) char[size]);
        if (storage_) {
            buffer_ = TReadAhead{storage_.get(), size};
            return true;
        }
    }
    messageBox("Not enough memory to search message", mfError | mfOKButton);
    return false;
}

bool TMessageSearch::matches(TIndexEntry& entry) {
    if (author_ && fieldMatches(entry.from, *author_)) return true;
    if (subject_ && fieldMatches(entry.subject, *subject_)) return true;
    if (text_) {
        // When no file is open or the body misses, the text keys are still tried on the subject.
        if (fd_ >= 0 && body_->matches(entry, fd_, path_, buffer_)) return true;
        return fieldMatches(entry.subject, *text_);
    }
    return false;
}

std::vector<bool> TMessageSearch::matchAll(TMsgCollection& list, int tickEvery,
                                           const std::function<void()>& tick) {
    // The index file lists the messages in file order: each entry's line number is its place.
    const ccIndex count = list.getCount();
    std::vector<ccIndex> order(static_cast<size_t>(count), -1);
    bool numbered = true;
    // filePos serves as the file order only when every value lies in 0..count-1 and none repeats.
    // For example, filePos 2, 0, 1 gives the order 1, 2, 0.
    for (ccIndex i = 0; i < count && numbered; ++i) {
        const int32_t at = list.entry(i)->filePos;
        numbered = at >= 0 && at < count && order[static_cast<size_t>(at)] < 0;
        if (numbered) order[static_cast<size_t>(at)] = i;
    }
    // Otherwise the entries are sorted by byte offset; the sort is stable, so entries with equal
    // offsets keep their list order.
    if (!numbered) {
        for (ccIndex i = 0; i < count; ++i)
            order[static_cast<size_t>(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](ccIndex a, ccIndex b) {
            return list.entry(a)->offset < list.entry(b)->offset;
        });
    }
    std::vector<bool> hit(static_cast<size_t>(count));
    int done = 0;
    for (ccIndex i : order) {
        hit[static_cast<size_t>(i)] = matches(*list.entry(i));
        // With tickEvery 0 the incremented counter never equals it, so tick is never called.
        if (tick && ++done == tickEvery) {
            tick();
            done = 0;
        }
    }
    return hit;
}
