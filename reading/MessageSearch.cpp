#include "reading/MessageSearch.h"

#include "store/AreaList.h"
#include "sys/CaseFile.h"
#include "ui/MsgBox.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {
std::optional<TSearchKeys> keysOf(const std::string& field) {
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
    // The body is read through one small buffer, whatever the size of the file.
    for (size_t size : {4096u, 3096u, 2096u, 1096u}) {
        buffer_.reset(new (std::nothrow) char[size]);
        if (buffer_) {
            bufferSize_ = size;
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
        if (fd_ >= 0 && body_->matches(entry, fd_, path_, buffer_.get(), bufferSize_)) return true;
        return fieldMatches(entry.subject, *text_);
    }
    return false;
}
