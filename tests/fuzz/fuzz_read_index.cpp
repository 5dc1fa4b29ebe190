// Reads arbitrary bytes as an index file, with a bookmark file, a run and an order that the
// first bytes pick, against small kill lists; then stores the marks back.
#include "app/ReaderApp.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/IndexReader.h"
#include "store/KillMatch.h"
#include "store/Marks.h"
#include "store/MsgList.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
using fuzz::check;
using fuzz::putFile;

// Computed once per process; the index and bookmark files of every input take their names from it.
std::string scratch() {
    static const std::string prefix = fuzz::scratchPrefix("fuzz_read_index");
    return prefix;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The kill lists are built on the first input and kept for the process; only the texts
    // inserted here are in them.
    static TPickList* subjects = [] {
        auto* l = new TPickList(scratch() + ".PL4");
        l->insertText("spam");
        l->insertText("Re: ham");
        return l;
    }();
    static TPickList* authors = [] {
        auto* l = new TPickList(scratch() + ".PL5");
        l->insertText("a@b");
        return l;
    }();
    subjectKillList = subjects;
    authorKillList = authors;
    // The first byte picks both the sort key (data[0] % 3) and the threading style (data[0] / 3 %
    // 4): 14 gives sort key 2 and style 0, since 14 / 3 is 4.
    sortKey = static_cast<int16_t>(data[0] % 3);
    setup.options.threadingStyle = static_cast<int16_t>(data[0] / 3 % 4);
    const size_t markBytes = data[1];
    // 0xFF gives a run of -1, any other byte is the run itself, 0 to 254.
    const long runLength = data[2] == 0xFF ? -1 : data[2];

    const std::string idx = scratch() + ".idx", bmk = scratch() + ".bkm";
    putFile(idx, data + 3, size - 3);
    std::string marks(FileSignature, fileSignatureSize);
    // After the signature come data[1] mark bytes, the low byte of i * 37 (0, 37, 74, ...), so the
    // same input always gives the same marks.
    for (size_t i = 0; i < markBytes; ++i)
        marks += static_cast<char>(i * 37);
    putFile(bmk, marks.data(), marks.size());

    TMsgCollection list;
    int r = readIndex(list, idx, bmk, 35, runLength);
    size_t newlines = 0;
    // The reader may give at most one message for each line feed in the index bytes.
    for (size_t i = 3; i < size; ++i)
        newlines += data[i] == '\n';
    check(static_cast<size_t>(list.getCount()) <= newlines);
    // A negative run puts no bound on the count.
    check(runLength < 0 || list.getCount() <= runLength);
    for (ccIndex i = 0; i < list.getCount(); ++i) {
        const TIndexEntry* e = list.entry(i);
        check(std::strlen(e->length) <= maxLengthText && e->offset >= 0 && !e->lines.empty());
    }
    if (r == 1) {
        check(writeMarks(bmk, list, 35));
        std::FILE* f = std::fopen(bmk.c_str(), "rb");
        check(f != nullptr);
        std::fseek(f, 0, SEEK_END);
        // Storing never makes the file longer than the run it read.
        check(std::ftell(f) == static_cast<long>(marks.size()));
        std::fclose(f);
    }
    // Cleared at the end of each input, so the kill-list globals point at the lists only while
    // this input runs.
    subjectKillList = authorKillList = nullptr;
    ::unlink(idx.c_str());
    ::unlink(bmk.c_str());
    return 0;
}
