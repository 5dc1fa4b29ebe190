// Reads arbitrary bytes as a reply packet the way Review Replies does: a reply list and its
// message files are indexed, every area's index is read back, and every message lies inside its
// file. Then one more entry is appended to each message file, which must end up as the last
// whole entry, its file ending right after it.
#include "app/ReaderApp.h"
#include "replies/ReplyPacket.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/IndexReader.h"
#include "store/Indexer.h"
#include "store/MsgList.h"
#include "store/SetupRecord.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using fuzz::check;
using fuzz::putFile;

const std::string& scratch() {
    static const std::string dir = [] {
        std::string d = fuzz::scratchPrefix("fuzz_review_replies");
        ::mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

int64_t fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Takes the next part off the input: its length is the next byte (up to what is left).
std::string take(const uint8_t*& data, size_t& size, size_t scale) {
    if (size == 0) return {};
    size_t n = std::min<size_t>(size - 1, size_t{data[0]} * scale);
    std::string part(reinterpret_cast<const char*>(data + 1), n);
    data += n + 1;
    size -= n + 1;
    return part;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = scratch();
    std::snprintf(setup.paths.workDir, sizeof setup.paths.workDir, "%s", dir.c_str());
    const char* names[] = {"R0.MSG", "R1.MSG", "R2.MSG"};
    const std::string list = take(data, size, 1);
    putFile(dir + "/REPLIES", list.data(), list.size());
    for (const char* name : names) {
        const std::string bytes = take(data, size, 8);
        putFile(dir + "/" + name, bytes.data(), bytes.size());
    }

    const std::string bookmark = dir + "/replymsg.bkm";
    {
        TAreaCollection areas(3, 2);
        if (indexPacket(areas, bookmark, dir, "REPLIES") == 1) {
            check(fileSize(bookmark) >= static_cast<int64_t>(fileSignatureSize));
            for (ccIndex i = 0; i < areas.getCount(); ++i) {
                const TAreaEntry& area = *areas.entry(i);
                if (!areaReadable(area)) continue;
                TMsgCollection messages(30, 100);
                check(readIndex(messages, area.idxPath, bookmark, runOffset(areas, i),
                                areaRunLength(area)) == 1);
                check(messages.getCount() == areaCount(area));
                const int64_t msgSize = fileSize(area.msgPath);
                for (ccIndex m = 0; m < messages.getCount(); ++m) {
                    const TIndexEntry& e = *messages.entry(m);
                    check(e.offset >= 0 && e.offset + e.lengthValue() <= msgSize);
                    check(e.flags == 0); // every reply starts unread
                }
            }
        }
    }

    // Appending to whatever the files hold: the new entry is the last whole one.
    for (int kind = 0; kind < 3; ++kind) {
        const std::string prefix = "R" + std::to_string(kind);
        ReplyEntry entry;
        check(openReplyFile(prefix.c_str(), kind, entry));
        entry.message = "To: UQWK\n\nGROUPS\n";
        check(appendReplyEntry(entry));
        const std::string path = dir + "/" + prefix + ".MSG";
        const int64_t total = fileSize(path);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        check(fd >= 0);
        check(wholeEntriesEnd(fd) == total);
        unsigned char last[4 + 17];
        check(::pread(fd, last, sizeof last, total - static_cast<int64_t>(sizeof last)) ==
              static_cast<ssize_t>(sizeof last));
        ::close(fd);
        check(last[0] == 0 && last[1] == 0 && last[2] == 0 && last[3] == 17);
    }
    // The list may name any files; all of them go.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove(e.path(), ec);
    return 0;
}
