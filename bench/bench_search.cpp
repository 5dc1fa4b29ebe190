// bench_search: Find by a text key over the big area of the bench packet (100,000 messages of
// the sample's mailing list, mbox kind): the search of every message's body and subject against
// `grep -c -i` of the same word over the same message file, in the same run. The search must
// take at most twice grep's time, its memory must stay flat (the file is read through one small
// buffer), and the busy indicator must be stepped often enough to move at its full rate.
//
// Usage: bench_search [--scratch DIR] [--quick]
#include "bench/BenchPackets.h"
#include "bench/BenchSupport.h"
#include "reading/MessageSearch.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/IndexReader.h"
#include "store/Indexer.h"
#include "store/MsgList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using bench::withThousands;

constexpr int runs = 5;
// Messages tested between two ticks of the busy indicator (searchMessages), and the indicator's
// fastest rate.
constexpr double messagesPerTick = 256;
constexpr double indicatorStepsPerSecond = 10;

struct Result {
    double search = 1e30, grep = 1e30;
    long matches = 0, grepLines = 0;
    long rssGrowthKb = 0;
};

Result measure(TMsgCollection& list, const std::string& msgPath, const std::string& key) {
    Result r;
    const auto env = bench::cLocaleEnvironment();
    for (int run = 0; run < runs; ++run) {
        const long rssBefore = bench::currentRssKb();
        bench::CpuStopwatch clock;
        TSearchRecord record{key, "", ""};
        TMessageSearch search(record);
        if (!search.open(msgPath)) return r;
        long matches = 0;
        for (ccIndex i = 0; i < list.getCount(); ++i)
            if (search.matches(*list.entry(i))) ++matches;
        r.search = std::min(r.search, clock.seconds());
        r.rssGrowthKb = std::max(r.rssGrowthKb, bench::currentRssKb() - rssBefore);
        r.matches = matches;

        std::string out;
        const double before = bench::childrenCpuSeconds();
        int status = bench::runCapturing({"grep", "-c", "-i", key, msgPath}, out, &env);
        r.grep = std::min(r.grep, bench::childrenCpuSeconds() - before);
        if (status != 0 && status != 1) std::printf("  grep failed (status %d)\n", status);
        r.grepLines = std::strtol(out.c_str(), nullptr, 10);
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    bench::CommonOptions options = bench::parseCommonOptions(argc, argv);
    if (!options.rest.empty()) {
        std::fprintf(stderr, "usage: bench_search [--scratch DIR] [--quick]\n");
        return 2;
    }
    const size_t count = options.quick ? 5000 : 100000;
    bench::ScratchDir scratch(options.scratchParent, "kelvara-bench-search");
    std::printf("bench_search on %s\n", bench::machineLine().c_str());

    // The big area of the bench packet: the sample's mailing list (area 2) as an mbox file.
    const std::string msg = scratch.file("0000003.MSG"), idx = scratch.file("0000003.idx");
    const std::string bookmark = scratch.file("bench.bkm");
    bench::SampleMessages source(2);
    std::string error;
    const uint64_t bytes = bench::writeMessageFile(msg, 'm', source, count, error);
    if (bytes == 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", msg.c_str(), error.c_str());
        return 1;
    }
    if (indexArea(msg, idx, 'm') != static_cast<long>(count) ||
        !bench::writeBookmarkFile(bookmark, count)) {
        std::fprintf(stderr, "cannot index %s\n", msg.c_str());
        return 1;
    }
    TMsgCollection list(30, 100);
    if (readIndex(list, idx, bookmark, fileSignatureSize, static_cast<long>(count)) != 1) {
        std::fprintf(stderr, "cannot load %s\n", idx.c_str());
        return 1;
    }
    std::printf("\nArea of %s messages (%s, mbox kind); each key searched %d times, best time "
                "kept.\nTimes are processor seconds (user + system); grep runs in the C locale.\n",
                withThousands(count).c_str(), bench::megabytes(bytes).c_str(), runs);
    std::printf("\n  %-22s %9s %9s | %8s %8s | %8s %8s | %6s %s\n", "text key", "matches",
                "grep lines", "search s", "MB/s", "grep s", "MB/s", "ratio", "verdict");

    // A word in most messages, a rarer one, two words that must stand close, and a word that is
    // in no message, so that every body is searched to its end.
    const char* keys[] = {"the", "panniers", "danube path", "zyzzyva"};
    long worstGrowth = 0;
    double slowest = 0;
    bool allPass = true;
    for (const char* key : keys) {
        Result r = measure(list, msg, key);
        const double mb = static_cast<double>(bytes) / 1e6;
        const double ratio = r.search / r.grep;
        const bool pass = ratio <= 2.0;
        allPass = allPass && pass;
        worstGrowth = std::max(worstGrowth, r.rssGrowthKb);
        slowest = std::max(slowest, r.search);
        std::printf("  %-22s %9s %9s | %8.3f %8.0f | %8.3f %8.0f | %6.2f %s\n",
                    (std::string("\"") + key + "\"").c_str(),
                    withThousands(static_cast<uint64_t>(r.matches)).c_str(),
                    withThousands(static_cast<uint64_t>(r.grepLines)).c_str(), r.search,
                    mb / r.search, r.grep, mb / r.grep, ratio, pass ? "PASS" : "FAIL");
    }
    std::printf("\n  Search within twice grep's time for every key: %s\n",
                allPass ? "PASS" : "FAIL");
    std::printf("  Memory: the resident set grew by at most %ld KiB during a search of the %s "
                "file: %s (no copy of the file)\n",
                worstGrowth, bench::megabytes(bytes).c_str(), worstGrowth < 1024 ? "PASS" : "FAIL");
    const double ticksPerSecond = static_cast<double>(count) / messagesPerTick / slowest;
    std::printf(
        "  Busy indicator: a tick every %.0f messages is %.0f ticks a second in the slowest "
        "search; it moves at most %.0f times a second: %s\n",
        messagesPerTick, ticksPerSecond, indicatorStepsPerSecond,
        ticksPerSecond >= indicatorStepsPerSecond ? "PASS" : "FAIL");
    return 0;
}
