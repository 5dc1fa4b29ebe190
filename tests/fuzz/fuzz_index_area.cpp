// Splits arbitrary bytes as a message file of the kind named by the first byte, through a buffer
// whose size the second byte picks, and checks that every message lies inside the file, that the
// scan only moves forward, that the indexer writes the lines of the same messages, and that its
// index file reads back whole.
#include "store/AreaList.h"
#include "store/FileScanner.h"
#include "store/FileSignature.h"
#include "store/IndexReader.h"
#include "store/Indexer.h"
#include "store/MessageParser.h"
#include "store/MsgList.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
using fuzz::check;
using fuzz::putFile;

std::string scratch() {
    static const std::string prefix = fuzz::scratchPrefix("fuzz_index_area");
    return prefix;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const char kinds[] = "umMbBx";
    const char kind = kinds[data[0] % 6];
    const size_t bufferSize = 16 + size_t{data[1]} * 7;
    const std::string msg = scratch() + ".msg", idx = scratch() + ".idx", bmk = scratch() + ".bkm";
    const int64_t fileSize = static_cast<int64_t>(size - 2);
    putFile(msg, data + 2, size - 2);
    ::unlink(idx.c_str());

    TIndexCollection entries;
    {
        TFileScanner in;
        check(in.open(msg, bufferSize));
        int64_t previousEnd = -1;
        while (parseMessage(in, entries, kind) == 1) {
            const TIndexEntry& e = *entries.entry(entries.getCount() - 1);
            const int64_t length = e.lengthValue();
            check(std::strlen(e.length) <= maxLengthText);
            check(e.offset > previousEnd && length >= 0 && e.offset + length <= fileSize);
            check(in.tell() == e.offset + length);
            check(e.threadMarks.size() <= 10);
            previousEnd = e.offset + length;
        }
    }

    // The whole-file indexer finds the same messages with the same lines, and its index reads
    // back whole.
    const long n = indexArea(msg, idx, kind);
    check(n == entries.getCount());
    if (n > 0) {
        std::string lines;
        for (ccIndex i = 0; i < entries.getCount(); ++i)
            appendIndexLine(*entries.entry(i), lines);
        check(fuzz::fileText(idx) == lines);
        std::string marks(FileSignature, fileSignatureSize);
        marks.append(static_cast<size_t>(n), '\0');
        putFile(bmk, marks.data(), marks.size());
        TMsgCollection list;
        check(readIndex(list, idx, bmk, 35, n) == 1);
        check(list.getCount() == n);
    }
    for (const std::string* path : {&msg, &idx, &bmk})
        ::unlink(path->c_str());
    return 0;
}
