// bench_indexing: indexing a packet of about 200 MB with areas of all four kinds, side by side
// with a plain scan of the same files; and the indexer's peak memory, which must follow the
// number of messages of the largest area, not the bytes of the packet.
//
// Usage: bench_indexing [--scratch DIR] [--quick]
// (The program runs itself as a child, "--child-packet DIR" and "--child-area MSG IDX KIND", to
// measure the peak memory of one indexing run alone.)
#include "bench/BenchPackets.h"
#include "bench/BenchSupport.h"
#include "store/AreaList.h"
#include "store/Indexer.h"
#include "tools/soupgen/SampleContent.h"
#include "tools/soupgen/SoupWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using bench::megabytes;
using bench::withThousands;

constexpr int repetitions = 5;

// ---- children: one indexing run each, reporting its time and memory on standard output ----

int childPacket(const std::string& dir) {
    const long base = bench::currentRssKb();
    TAreaCollection areas(30, 100);
    bench::Stopwatch clock;
    int result = indexPacket(areas, dir + "/bench.bkm", dir, "AREAS");
    const double seconds = clock.seconds();
    std::printf("%d %.6f %ld %ld\n", result, seconds, base, bench::peakRssKb());
    for (ccIndex i = 0; i < areas.getCount(); ++i)
        std::printf("%s\n", areas.entry(i)->title.c_str());
    return 0;
}

int childArea(const std::string& msg, const std::string& idx, char kind) {
    const long base = bench::currentRssKb();
    bench::Stopwatch clock;
    long count = indexArea(msg, idx, kind);
    const double seconds = clock.seconds();
    std::printf("%ld %.6f %ld %ld\n", count, seconds, base, bench::peakRssKb());
    return 0;
}

// ---- the plain scans the indexer is measured against ----

// The lines beginning with "From ", counted through a 256 KiB buffer: the least work that a scan
// looking at the start of every line does.
uint64_t countFromLines(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    constexpr size_t cap = 256 * 1024;
    std::unique_ptr<char[]> buf(new char[cap]);
    uint64_t count = 0;
    size_t keep = 0;
    bool atStart = true;
    for (;;) {
        ssize_t n = ::read(fd, buf.get() + keep, cap - keep);
        if (n <= 0) break;
        const size_t end = keep + static_cast<size_t>(n);
        size_t i = 0;
        keep = 0;
        for (;;) {
            if (atStart) {
                if (end - i < 5) {
                    // Too few bytes to tell: keep them for the next read.
                    keep = end - i;
                    std::memmove(buf.get(), buf.get() + i, keep);
                    break;
                }
                if (std::memcmp(buf.get() + i, "From ", 5) == 0) ++count;
            }
            const void* nl = std::memchr(buf.get() + i, '\n', end - i);
            if (!nl) {
                atStart = false;
                break;
            }
            i = static_cast<size_t>(static_cast<const char*>(nl) - buf.get()) + 1;
            atStart = true;
        }
    }
    ::close(fd);
    return count;
}

// ---- the packet ----

struct AreaPlan {
    size_t sample; // sample area whose conversations fill it
    const char* kind;
    size_t count;
};

struct WrittenArea {
    std::string name;
    char kind;
    size_t count;
    std::string msgPath;
    std::string idxPath;
    uint64_t bytes;
};

const char* kindName(char kind) {
    switch (kind) {
    case 'u':
        return "rnews";
    case 'm':
        return "mbox";
    case 'M':
        return "MMDF";
    default:
        return "binary";
    }
}

// Kinds as the table groups them: 'b' and 'B' are the same kind.
char kindGroup(char kind) {
    return kind == 'B' ? 'b' : kind;
}

bool writeBenchPacket(const std::string& dir, const std::vector<AreaPlan>& plan,
                      std::vector<WrittenArea>& out) {
    soupgen::PacketWriter writer(dir);
    uint64_t before = 0;
    for (const auto& p : plan) {
        std::string name = soupgen::sampleArea(p.sample).name;
        if (!writer.beginArea(name, p.kind)) break;
        bench::SampleMessages source(p.sample);
        for (size_t i = 0; i < p.count; ++i)
            if (!writer.add(source.next())) break;
        const uint64_t now = writer.bytes();
        out.push_back({name, p.kind[0], p.count, "", "", now - before});
        before = now;
    }
    if (!writer.finish()) {
        std::fprintf(stderr, "cannot write the packet: %s\n", writer.error().c_str());
        return false;
    }
    // files(): AREAS, then the message files in area order.
    auto files = writer.files();
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].msgPath = dir + "/" + files[i + 1];
        std::string stem = files[i + 1].substr(0, files[i + 1].rfind('.'));
        out[i].idxPath = dir + "/" + stem + ".idx";
    }
    return true;
}

// Best (smallest) times of one file, in processor seconds and in wall-clock seconds.
struct Times {
    double index = 1e30, grep = 1e30, scan = 1e30;
    double indexWall = 1e30, grepWall = 1e30, scanWall = 1e30;
};

void indexPacketInChild(const std::string& dir, const std::vector<WrittenArea>& areas) {
    std::string out;
    int status = bench::runCapturing({bench::selfPath(), "--child-packet", dir}, out);
    std::istringstream in(out);
    int result = 0;
    double seconds = 0;
    long base = 0, peak = 0;
    if (status != 0 || !(in >> result >> seconds >> base >> peak)) {
        std::printf("indexing the packet in a child failed (status %d)\n", status);
        return;
    }
    uint64_t bytes = 0;
    size_t largest = 0;
    for (const auto& a : areas) {
        bytes += a.bytes;
        largest = std::max(largest, a.count);
    }
    std::printf("\nWhole packet (indexPacket, first run in a fresh child process):\n");
    std::printf("  result %d, %.2f s, %.1f MB/s\n", result, seconds,
                static_cast<double>(bytes) / 1e6 / seconds);
    std::printf("  peak RSS %ld KiB, %ld KiB before indexing: grew by %.1f MB for a largest area "
                "of %s messages (%.0f bytes per message) and a packet of %s\n",
                peak, base, (peak - base) / 1024.0, withThousands(largest).c_str(),
                (peak - base) * 1024.0 / static_cast<double>(largest), megabytes(bytes).c_str());
    std::string line;
    std::getline(in, line);
    size_t i = 0;
    bool allFound = true;
    while (std::getline(in, line)) {
        long found = std::strtol(line.c_str(), nullptr, 10);
        if (i < areas.size() && found != static_cast<long>(areas[i].count)) allFound = false;
        std::printf("  area \"%s\"\n", line.c_str());
        ++i;
    }
    std::printf("  %s\n", allFound && i == areas.size()
                              ? "every area indexed with the number of messages written"
                              : "MISMATCH: an area's count differs from the messages written");
}

void throughput(const std::vector<WrittenArea>& areas) {
    const auto env = bench::cLocaleEnvironment();
    std::vector<Times> perArea(areas.size());
    bool countsOk = true;
    for (int rep = 0; rep < repetitions; ++rep) {
        for (size_t i = 0; i < areas.size(); ++i) {
            const WrittenArea& a = areas[i];
            Times& t = perArea[i];

            bench::Stopwatch w1;
            bench::CpuStopwatch c1;
            long n = indexArea(a.msgPath, a.idxPath, a.kind);
            t.index = std::min(t.index, c1.seconds());
            t.indexWall = std::min(t.indexWall, w1.seconds());
            if (n != static_cast<long>(a.count)) countsOk = false;

            std::string out;
            bench::Stopwatch w2;
            const double before = bench::childrenCpuSeconds();
            int status = bench::runCapturing({"grep", "-c", "^From ", a.msgPath}, out, &env);
            t.grep = std::min(t.grep, bench::childrenCpuSeconds() - before);
            t.grepWall = std::min(t.grepWall, w2.seconds());
            uint64_t grepCount = std::strtoull(out.c_str(), nullptr, 10);

            bench::Stopwatch w3;
            bench::CpuStopwatch c3;
            uint64_t scanCount = countFromLines(a.msgPath);
            t.scan = std::min(t.scan, c3.seconds());
            t.scanWall = std::min(t.scanWall, w3.seconds());

            if (rep == 0) {
                if (status != 0 && status != 1)
                    std::printf("  grep failed on %s (status %d)\n", a.msgPath.c_str(), status);
                else if (grepCount != scanCount)
                    std::printf("  note: grep counted %llu lines, the scan %llu, in %s\n",
                                static_cast<unsigned long long>(grepCount),
                                static_cast<unsigned long long>(scanCount), a.msgPath.c_str());
            }
        }
    }
    if (!countsOk) std::printf("  MISMATCH: indexArea found a count other than the one written\n");

    std::printf("\nIndexing throughput per kind (indexArea on each area's file; best of %d runs, "
                "files in the page cache)\n",
                repetitions);
    std::printf("  against plain scans of the same files in the same run: grep -c '^From ' "
                "(LC_ALL=C, a child process) and a C++ read-and-count of the lines starting "
                "\"From \" (memchr over a 256 KiB buffer).\n");
    std::printf("  Times are processor seconds (user + system), which other work on the machine "
                "does not inflate; wall-clock ratios follow each verdict.\n\n");
    std::printf("  %-12s %9s %9s | %8s %8s | %8s %8s %6s | %8s %8s %6s\n", "kind", "size",
                "messages", "index s", "MB/s", "grep s", "MB/s", "ratio", "scan s", "MB/s",
                "ratio");
    const char order[] = {'u', 'm', 'M', 'b'};
    std::vector<std::string> verdicts;
    for (char g : order) {
        Times sum{0, 0, 0, 0, 0, 0};
        uint64_t bytes = 0;
        size_t messages = 0;
        std::string letters;
        for (size_t i = 0; i < areas.size(); ++i) {
            if (kindGroup(areas[i].kind) != g) continue;
            const Times& t = perArea[i];
            sum.index += t.index;
            sum.grep += t.grep;
            sum.scan += t.scan;
            sum.indexWall += t.indexWall;
            sum.grepWall += t.grepWall;
            sum.scanWall += t.scanWall;
            bytes += areas[i].bytes;
            messages += areas[i].count;
            if (letters.find(areas[i].kind) == std::string::npos) {
                if (!letters.empty()) letters += '/';
                letters += areas[i].kind;
            }
        }
        if (bytes == 0) continue;
        const double mb = static_cast<double>(bytes) / 1e6;
        std::string label = std::string(kindName(g)) + " (" + letters + ")";
        const double rGrep = sum.index / sum.grep, rScan = sum.index / sum.scan;
        std::printf("  %-12s %9s %9s | %8.3f %8.0f | %8.3f %8.0f %6.2f | %8.3f %8.0f %6.2f\n",
                    label.c_str(), megabytes(bytes).c_str(), withThousands(messages).c_str(),
                    sum.index, mb / sum.index, sum.grep, mb / sum.grep, rGrep, sum.scan,
                    mb / sum.scan, rScan);
        const bool readsAll = g == 'm' || g == 'M';
        const double limit = readsAll ? 2.0 : 1.0;
        auto verdict = [&](double r) {
            return (readsAll ? r <= limit : r < limit) ? "PASS" : "FAIL";
        };
        char text[320];
        std::snprintf(text, sizeof text,
                      "%-12s must index in %s the scan's time: %.2fx grep %s, %.2fx the C++ "
                      "scan %s (wall clock: %.2fx grep, %.2fx the C++ scan)",
                      label.c_str(), readsAll ? "at most 2x" : "less than", rGrep, verdict(rGrep),
                      rScan, verdict(rScan), sum.indexWall / sum.grepWall,
                      sum.indexWall / sum.scanWall);
        verdicts.push_back(text);
    }
    std::printf("\n");
    for (const auto& v : verdicts)
        std::printf("  %s\n", v.c_str());
}

// Peak memory of indexing one area in a child: N messages, the same N with bodies four times as
// long, and 2N messages.
void memoryScaling(const std::string& dir, size_t n) {
    struct Case {
        char kind;
        size_t sample;
    };
    const Case cases[] = {{'u', 0}, {'m', 2}, {'M', 3}, {'B', 5}};
    struct Variant {
        size_t count;
        unsigned scale;
    };
    const Variant variants[] = {{n, 1}, {n, 4}, {2 * n, 1}};

    std::printf("\nPeak memory of indexing one area (indexArea in a child; growth of the peak "
                "RSS over the RSS before indexing)\n\n");
    std::printf("  %-8s %9s %6s %10s %13s %12s\n", "kind", "messages", "bodies", "file",
                "peak growth", "per message");
    std::vector<std::string> verdicts;
    for (const Case& c : cases) {
        long growth[3] = {0, 0, 0};
        for (int v = 0; v < 3; ++v) {
            const std::string msg = dir + "/mem.msg", idx = dir + "/mem.idx";
            bench::SampleMessages source(c.sample, variants[v].scale);
            std::string error;
            uint64_t bytes = bench::writeMessageFile(msg, c.kind, source, variants[v].count, error);
            if (bytes == 0) {
                std::printf("  cannot write %s: %s\n", msg.c_str(), error.c_str());
                return;
            }
            std::string out;
            int status = bench::runCapturing(
                {bench::selfPath(), "--child-area", msg, idx, std::string(1, c.kind)}, out);
            long count = 0, base = 0, peak = 0;
            double seconds = 0;
            std::istringstream in(out);
            if (status != 0 || !(in >> count >> seconds >> base >> peak)) {
                std::printf("  the child failed (status %d)\n", status);
                return;
            }
            growth[v] = peak - base;
            std::printf("  %-8s %9s %5ux %10s %10.1f MB %8.0f B%s\n", kindName(c.kind),
                        withThousands(static_cast<uint64_t>(count)).c_str(), variants[v].scale,
                        megabytes(bytes).c_str(), growth[v] / 1024.0,
                        growth[v] * 1024.0 / static_cast<double>(count),
                        count == static_cast<long>(variants[v].count) ? "" : "  (count differs!)");
            std::remove(msg.c_str());
            std::remove(idx.c_str());
        }
        const double bytesRatio = static_cast<double>(growth[1]) / std::max(1L, growth[0]);
        const double countRatio = static_cast<double>(growth[2]) / std::max(1L, growth[0]);
        // Fixed buffers differ by kind; what must not appear is growth with the file's bytes.
        const bool ok = growth[1] <= growth[0] + growth[0] / 10 + 512;
        char text[256];
        std::snprintf(text, sizeof text,
                      "%-8s 4x the bytes: %.2fx the growth; 2x the messages: %.2fx the growth: %s",
                      kindName(c.kind), bytesRatio, countRatio,
                      ok ? "PASS (follows the messages, not the bytes)"
                         : "FAIL (grows with the bytes)");
        verdicts.push_back(text);
    }
    std::printf("\n");
    for (const auto& v : verdicts)
        std::printf("  %s\n", v.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child-packet") == 0) return childPacket(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "--child-area") == 0)
        return childArea(argv[2], argv[3], argv[4][0]);

    bench::CommonOptions options = bench::parseCommonOptions(argc, argv);
    if (!options.rest.empty()) {
        std::fprintf(stderr, "usage: bench_indexing [--scratch DIR] [--quick]\n");
        return 2;
    }
    const size_t div = options.quick ? 20 : 1;
    // About 200 MB: two rnews areas, the 100,000-message mailing list in mbox form, personal mail
    // in MMDF form, and the two binary kinds.
    const std::vector<AreaPlan> plan = {
        {0, "un", 24000 / div}, {1, "un", 10000 / div}, {2, "mn", 100000 / div},
        {3, "Mn", 30000 / div}, {4, "bn", 15000 / div}, {5, "Bn", 20000 / div},
    };

    bench::ScratchDir scratch(options.scratchParent, "kelvara-bench-index");
    std::printf("bench_indexing on %s\n", bench::machineLine().c_str());

    std::vector<WrittenArea> areas;
    bench::Stopwatch genClock;
    if (!writeBenchPacket(scratch.file("packet"), plan, areas)) return 1;
    uint64_t total = 0;
    for (const auto& a : areas)
        total += a.bytes;
    std::printf("\nPacket of %s in %zu areas, made in %.1f s:\n", megabytes(total).c_str(),
                areas.size(), genClock.seconds());
    for (const auto& a : areas)
        std::printf("  %-24s %c %10s messages %10s\n", a.name.c_str(), a.kind,
                    withThousands(a.count).c_str(), megabytes(a.bytes).c_str());

    indexPacketInChild(scratch.file("packet"), areas);
    throughput(areas);
    memoryScaling(scratch.path(), 25000 / div);
    return 0;
}
