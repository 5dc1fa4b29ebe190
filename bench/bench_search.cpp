// bench_search: Find by a text key over the big area of the bench packet (100,000 messages of
// the sample's mailing list, mbox kind): the search of every message's body and subject against
// `grep -c -i` of the same word over the same message file, in the same run. The search must
// take at most grep's time for every key, its memory must stay flat (the file is read through one
// read-ahead buffer), and the busy indicator must be stepped often enough to move at its full rate.
// Then the same messages with every body quoted-printable or base64 (searched in their decoded
// text), side by side with the plain ones.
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
#include "sys/NoCase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using bench::base64;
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

Result measure(TMsgCollection& list, const std::string& msgPath, const std::string& key,
               bool withGrep = true, int times = runs) {
    Result r;
    const auto env = bench::cLocaleEnvironment();
    for (int run = 0; run < times; ++run) {
        const long rssBefore = bench::currentRssKb();
        bench::CpuStopwatch clock;
        TSearchRecord record{key, "", ""};
        TMessageSearch search(record);
        if (!search.open(msgPath)) return r;
        const std::vector<bool> hits = search.matchAll(list);
        const long matches = std::count(hits.begin(), hits.end(), true);
        r.search = std::min(r.search, clock.seconds());
        r.rssGrowthKb = std::max(r.rssGrowthKb, bench::currentRssKb() - rssBefore);
        r.matches = matches;
        if (!withGrep) continue;

        std::string out;
        const double before = bench::childrenCpuSeconds();
        int status = bench::runCapturing({"grep", "-c", "-i", key, msgPath}, out, &env);
        r.grep = std::min(r.grep, bench::childrenCpuSeconds() - before);
        if (status != 0 && status != 1) std::printf("  grep failed (status %d)\n", status);
        r.grepLines = std::strtol(out.c_str(), nullptr, 10);
    }
    return r;
}

std::string quotedPrintable(std::string_view in) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : in) {
        const auto b = static_cast<uint8_t>(c);
        if (c == '=' || b >= 0x80) {
            out += '=';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// The messages of 'source' with every body quoted-printable or base64, in turn.
class EncodedMessages : public bench::SampleMessages {
  public:
    using SampleMessages::SampleMessages;
    const soupgen::Message& next() {
        message_ = SampleMessages::next();
        const bool qp = (count_++ % 2) == 0;
        // The message's own content type stays; its transfer encoding is replaced.
        auto named = [](const std::string& line, std::string_view name) {
            return line.size() > name.size() && line[name.size()] == ':' &&
                   equalNoCase(std::string_view(line).substr(0, name.size()), name);
        };
        bool typed = false;
        std::erase_if(message_.header, [&](const std::string& line) {
            typed = typed || named(line, "Content-Type");
            return named(line, "MIME-Version") || named(line, "Content-Transfer-Encoding");
        });
        message_.add("MIME-Version", "1.0");
        if (!typed) message_.add("Content-Type", "text/plain; charset=utf-8");
        message_.add("Content-Transfer-Encoding", qp ? "quoted-printable" : "base64");
        message_.body = qp ? quotedPrintable(message_.body) : base64(message_.body);
        return message_;
    }

  private:
    soupgen::Message message_;
    size_t count_ = 0;
};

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
        const bool pass = ratio <= 1.0;
        allPass = allPass && pass;
        worstGrowth = std::max(worstGrowth, r.rssGrowthKb);
        slowest = std::max(slowest, r.search);
        std::printf("  %-22s %9s %9s | %8.3f %8.0f | %8.3f %8.0f | %6.2f %s\n",
                    (std::string("\"") + key + "\"").c_str(),
                    withThousands(static_cast<uint64_t>(r.matches)).c_str(),
                    withThousands(static_cast<uint64_t>(r.grepLines)).c_str(), r.search,
                    mb / r.search, r.grep, mb / r.grep, ratio, pass ? "PASS" : "FAIL");
    }
    std::printf("\n  Search within grep's time for every key: %s\n", allPass ? "PASS" : "FAIL");

    // The same messages again, every body quoted-printable or base64.
    const std::string encMsg = scratch.file("0000004.MSG"), encIdx = scratch.file("0000004.idx");
    {
        EncodedMessages encoded(2);
        soupgen::MessageFileWriter writer;
        bool ok = writer.open(encMsg, 'm');
        for (size_t i = 0; ok && i < count; ++i)
            ok = writer.add(encoded.next());
        const uint64_t encBytes = writer.bytes();
        ok = writer.close() && ok;
        TMsgCollection encList(30, 100);
        if (!ok || indexArea(encMsg, encIdx, 'm') != static_cast<long>(count) ||
            readIndex(encList, encIdx, bookmark, fileSignatureSize, static_cast<long>(count)) !=
                1) {
            std::fprintf(stderr, "cannot write or index %s\n", encMsg.c_str());
            return 1;
        }
        constexpr int encodedRuns = 2;
        std::printf("\nThe same messages, every body quoted-printable or base64 (%s): searched "
                    "in their decoded text; best of %d runs.\n",
                    bench::megabytes(encBytes).c_str(), encodedRuns);
        std::printf("\n  %-22s %9s %9s | %9s %9s | %8s\n", "text key", "plain", "encoded",
                    "plain s", "encoded s", "ratio");
        for (const char* key : keys) {
            Result plain = measure(list, msg, key, false, encodedRuns);
            Result enc = measure(encList, encMsg, key, false, encodedRuns);
            std::printf("  %-22s %9s %9s | %9.3f %9.3f | %8.1f\n",
                        (std::string("\"") + key + "\"").c_str(),
                        withThousands(static_cast<uint64_t>(plain.matches)).c_str(),
                        withThousands(static_cast<uint64_t>(enc.matches)).c_str(), plain.search,
                        enc.search, enc.search / plain.search);
        }
    }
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
