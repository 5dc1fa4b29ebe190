// bench_indexing: indexing a packet of about 200 MB with areas of all four kinds, side by side
// with a plain scan of the same files; the indexer's peak memory, which must follow the number
// of messages of the largest area, not the bytes of the packet; and packets of 5,000 and 10,000
// small areas, side by side with unzip testing the same packet, where the time must follow the
// number of areas.
//
// Then real mail and news: the messages of a real packet repeated to a mailbox of about 200 MiB,
// and the same messages as MMDF and rnews, each indexed beside the least work that finds its
// messages (a C loop counting "From " lines, cat, grep), with a verdict against each goal.
//
// Usage: bench_indexing [--scratch DIR] [--quick] [--real-packet ZIP] [--real-only]
// (The program runs itself as a child, "--child-packet DIR" and "--child-area MSG IDX KIND", to
// measure the peak memory of one indexing run alone.)
#include "bench/BenchPackets.h"
#include "bench/BenchSupport.h"
#include "store/AreaList.h"
#include "store/Indexer.h"
#include "sys/ChildProcess.h"
#include "tools/soupgen/SampleContent.h"
#include "tools/soupgen/SoupWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using bench::megabytes;
using bench::withThousands;

// Each timed measurement runs this many times and only the smallest time is kept, which damps
// noise from other work on the machine.
constexpr int repetitions = 5;

// ---- children: one indexing run each, reporting its time and memory on standard output ----

int childPacket(const std::string& dir) {
    // The RSS is read before indexing so the parent can turn the later peak into growth; the child
    // prints one line "result seconds base peak" and then one area title per line, the format
    // indexPacketInChild parses.
    const long base = bench::currentRssKb();
    TAreaCollection areas(30, 100);
    bench::Stopwatch clock;
    // packetList is set, as for a new packet.
    IndexOptions asNewPacket;
    asNewPacket.packetList = true;
    int result = indexPacket(areas, dir + "/bench.bkm", dir, "AREAS", asNewPacket);
    const double seconds = clock.seconds();
    std::printf("%d %.6f %ld %ld\n", result, seconds, base, bench::peakRssKb());
    // The parent reads a leading number from each title and compares it, in order, with the
    // message count it wrote for that area.
    for (ccIndex i = 0; i < areas.getCount(); ++i)
        std::printf("%s\n", areas.entry(i)->title.c_str());
    return 0;
}

int childArea(const std::string& msg, const std::string& idx, char kind) {
    const long base = bench::currentRssKb();
    bench::Stopwatch clock;
    // Running one area in its own process means the peak RSS reflects this single run, not the
    // parent's earlier work.
    long count = indexArea(msg, idx, kind, true);
    const double seconds = clock.seconds();
    std::printf("%ld %.6f %ld %ld\n", count, seconds, base, bench::peakRssKb());
    return 0;
}

// ---- the plain scans the indexer is measured against ----

// The lines beginning with "From ", counted through a 256 KiB buffer: the least work that a scan
// looking at the start of every line does.
uint64_t countFromLines(const std::string& path) {
    // A file that cannot be opened counts 0 lines, which the caller sees only as a count that
    // differs.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    constexpr size_t cap = 256 * 1024;
    std::unique_ptr<char[]> buf(new char[cap]);
    uint64_t count = 0;
    // keep is how many bytes from the end of the last read were moved to the buffer's front;
    // atStart says whether the byte at i begins a line and carries over from one read to the next.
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
                    // E.g. a read ending with "Fro" at a line start moves those 3 bytes to the
                    // front and the next read appends after them, so the 5-byte compare sees the
                    // whole prefix; at end of file such a remainder is shorter than "From " and
                    // could not count anyway.
                    std::memmove(buf.get(), buf.get() + i, keep);
                    break;
                }
                if (std::memcmp(buf.get() + i, "From ", 5) == 0) ++count;
            }
            const void* nl = std::memchr(buf.get() + i, '\n', end - i);
            // A read ending mid-line leaves atStart false, so the continuation at the start of the
            // next read is not tested as a line start.
            if (!nl) {
                atStart = false;
                break;
            }
            // When the newline is the last byte, i reaches end and the next pass saves 0 bytes and
            // asks for a new read.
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
    // The area-list type text passed to beginArea; only its first letter is kept as
    // WrittenArea::kind.
    const char* kind;
    size_t count;
};

// One area as written: bytes is how far writer.bytes() grew while it was written, and the two
// paths are filled only after finish() succeeds.
struct WrittenArea {
    std::string name;
    char kind;
    size_t count;
    std::string msgPath;
    std::string idxPath;
    uint64_t bytes;
};

// Table labels for the kind letters; any letter not listed, 'b' and 'B' among them, shows as
// binary.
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

// Each area's size is the growth of writer.bytes() across its messages, e.g. totals of 10 MB then
// 35 MB give the second area 25 MB.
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
    // files[0] is AREAS, so area i's message file is files[i + 1]; its index file keeps the stem
    // and takes .idx, e.g. ABC.MSG gives ABC.idx.
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].msgPath = dir + "/" + files[i + 1];
        std::string stem = files[i + 1].substr(0, files[i + 1].rfind('.'));
        out[i].idxPath = dir + "/" + stem + ".idx";
    }
    return true;
}

// Best (smallest) times of one file, in processor seconds and in wall-clock seconds.
struct Times {
    // Starting at 1e30 lets the first std::min of a run take the measured value.
    double index = 1e30, grep = 1e30, scan = 1e30;
    double indexWall = 1e30, grepWall = 1e30, scanWall = 1e30;
};

// Runs indexPacket in a fresh copy of this program so the reported peak RSS belongs to that one
// run, then checks each area's count against what was written.
void indexPacketInChild(const std::string& dir, const std::vector<WrittenArea>& areas) {
    std::string out;
    int status = bench::runCapturing({bench::selfPath(), "--child-packet", dir}, out);
    std::istringstream in(out);
    int result = 0;
    double seconds = 0;
    long base = 0, peak = 0;
    // A failed child or an unreadable numbers line ends only this section; later sections still
    // run.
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
    // Growth in MB is KiB / 1024, and per message it is KiB * 1024 bytes over the largest area's
    // count: e.g. 51200 KiB of growth with 100,000 messages reports 50.0 MB and about 524 bytes
    // per message.
    std::printf("  peak RSS %ld KiB, %ld KiB before indexing: grew by %.1f MB for a largest area "
                "of %s messages (%.0f bytes per message) and a packet of %s\n",
                peak, base, (peak - base) / 1024.0, withThousands(largest).c_str(),
                (peak - base) * 1024.0 / static_cast<double>(largest), megabytes(bytes).c_str());
    std::string line;
    // Consumes the rest of the numbers line so the loop below starts at the first title.
    std::getline(in, line);
    size_t i = 0;
    bool allFound = true;
    while (std::getline(in, line)) {
        long found = std::strtol(line.c_str(), nullptr, 10);
        // Titles beyond the number of areas are printed but not compared; the i == areas.size()
        // check below then reports the mismatch.
        if (i < areas.size() && found != static_cast<long>(areas[i].count)) allFound = false;
        std::printf("  area \"%s\"\n", line.c_str());
        ++i;
    }
    std::printf("  %s\n", allFound && i == areas.size()
                              ? "every area indexed with the number of messages written"
                              : "MISMATCH: an area's count differs from the messages written");
}

// For each repetition each area is indexed, counted by grep in a child, and counted by
// countFromLines, keeping per area the best processor and wall-clock times; the areas are then
// summed by kind group and indexing is judged against each scan.
void throughput(const std::vector<WrittenArea>& areas) {
    // grep runs under LC_ALL=C so it matches bytes without multibyte locale handling.
    const auto env = bench::cLocaleEnvironment();
    std::vector<Times> perArea(areas.size());
    bool countsOk = true;
    for (int rep = 0; rep < repetitions; ++rep) {
        for (size_t i = 0; i < areas.size(); ++i) {
            const WrittenArea& a = areas[i];
            Times& t = perArea[i];

            bench::Stopwatch w1;
            bench::CpuStopwatch c1;
            // The thread CPU stopwatch covers only this thread, so grep's time in a child is not
            // mixed into the index time.
            long n = indexArea(a.msgPath, a.idxPath, a.kind, true);
            t.index = std::min(t.index, c1.seconds());
            t.indexWall = std::min(t.indexWall, w1.seconds());
            if (n != static_cast<long>(a.count)) countsOk = false;

            std::string out;
            bench::Stopwatch w2;
            // grep's processor time is the growth of the waited-for children's time across
            // runCapturing.
            const double before = bench::childrenCpuSeconds();
            int status = bench::runCapturing({"grep", "-c", "^From ", a.msgPath}, out, &env);
            t.grep = std::min(t.grep, bench::childrenCpuSeconds() - before);
            t.grepWall = std::min(t.grepWall, w2.seconds());
            // grep -c prints a single number; empty output gives 0.
            uint64_t grepCount = std::strtoull(out.c_str(), nullptr, 10);

            bench::Stopwatch w3;
            bench::CpuStopwatch c3;
            uint64_t scanCount = countFromLines(a.msgPath);
            t.scan = std::min(t.scan, c3.seconds());
            t.scanWall = std::min(t.scanWall, w3.seconds());

            // Counts are checked on the first repetition only, since the later ones read the same
            // files.
            if (rep == 0) {
                // grep exits 1 when no line matches, which is still a valid count of 0.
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
    // Rows in a fixed order; 'B' areas are added into the 'b' row through kindGroup.
    const char order[] = {'u', 'm', 'M', 'b'};
    std::vector<std::string> verdicts;
    for (char g : order) {
        // The sums start at zero, not at the 1e30 defaults of Times.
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
            // letters collects the group's distinct kind letters for the label, e.g. "binary
            // (b/B)".
            if (letters.find(areas[i].kind) == std::string::npos) {
                if (!letters.empty()) letters += '/';
                letters += areas[i].kind;
            }
        }
        // A kind with no areas gets no row and no verdict.
        if (bytes == 0) continue;
        const double mb = static_cast<double>(bytes) / 1e6;
        std::string label = std::string(kindName(g)) + " (" + letters + ")";
        // Ratios compare summed best times: e.g. 0.30 s of indexing against 0.20 s of grep gives
        // 1.50.
        const double rGrep = sum.index / sum.grep, rScan = sum.index / sum.scan;
        std::printf("  %-12s %9s %9s | %8.3f %8.0f | %8.3f %8.0f %6.2f | %8.3f %8.0f %6.2f\n",
                    label.c_str(), megabytes(bytes).c_str(), withThousands(messages).c_str(),
                    sum.index, mb / sum.index, sum.grep, mb / sum.grep, rGrep, sum.scan,
                    mb / sum.scan, rScan);
        // mbox and MMDF pass at a ratio of at most 2.0, inclusive; rnews and binary must be
        // strictly below 1.0.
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
    // One case per file format, each filled from a different sample area; 'B' stands for the
    // binary kinds here.
    const Case cases[] = {{'u', 0}, {'m', 2}, {'M', 3}, {'B', 5}};
    struct Variant {
        size_t count;
        unsigned scale;
    };
    // Three runs per kind: the base N messages, the same N with bodies four times as long, and 2N
    // messages, so growth with bytes and growth with messages can be told apart.
    const Variant variants[] = {{n, 1}, {n, 4}, {2 * n, 1}};

    std::printf("\nPeak memory of indexing one area (indexArea in a child; growth of the peak "
                "RSS over the RSS before indexing)\n\n");
    std::printf("  %-8s %9s %6s %10s %13s %12s\n", "kind", "messages", "bodies", "file",
                "peak growth", "per message");
    std::vector<std::string> verdicts;
    for (const Case& c : cases) {
        long growth[3] = {0, 0, 0};
        for (int v = 0; v < 3; ++v) {
            // The same two file names are used for every run and removed after it, so at most one
            // test file exists at a time.
            const std::string msg = dir + "/mem.msg", idx = dir + "/mem.idx";
            bench::SampleMessages source(c.sample, variants[v].scale);
            std::string error;
            // A result of 0 bytes counts as a write failure and stops the whole section.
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
            // Growth is the child's peak RSS minus its RSS before indexing, in KiB.
            growth[v] = peak - base;
            std::printf("  %-8s %9s %5ux %10s %10.1f MB %8.0f B%s\n", kindName(c.kind),
                        withThousands(static_cast<uint64_t>(count)).c_str(), variants[v].scale,
                        megabytes(bytes).c_str(), growth[v] / 1024.0,
                        growth[v] * 1024.0 / static_cast<double>(count),
                        count == static_cast<long>(variants[v].count) ? "" : "  (count differs!)");
            std::remove(msg.c_str());
            std::remove(idx.c_str());
        }
        // max(1, ...) keeps a zero base growth from dividing by zero.
        const double bytesRatio = static_cast<double>(growth[1]) / std::max(1L, growth[0]);
        const double countRatio = static_cast<double>(growth[2]) / std::max(1L, growth[0]);
        // Fixed buffers differ by kind; what must not appear is growth with the file's bytes.
        const bool ok = growth[1] <= growth[0] + growth[0] / 10 + 512;
        // E.g. a base growth of 10,000 KiB allows up to 10,000 + 1,000 + 512 = 11,512 KiB for four
        // times the bytes; the ratio for twice the messages is printed but not judged.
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

// Packets of many small areas: one rnews article each, the message files in upper case as DOS
// packers leave them while the area list gives the prefixes, so that every name is found
// ignoring case. Indexed as New Packet does it (no index file there yet), beside `unzip -tq` of
// the same packet as a ZIP archive.
void manyAreas(const std::string& scratch) {
    // Every message file holds this one article framed as rnews: "#! rnews <size>" and then the
    // text.
    const std::string article = "From: a@b.example\nSubject: one of many\nDate: 1 Jan 2026\n\n"
                                "A short message.\n";
    std::printf("\nPackets of many areas (one article each; indexPacket as New Packet runs it, "
                "best of 3, processor seconds; beside unzip -tq of the same packet, which only "
                "reads it, and unzip -qq unpacking it into an empty directory, which makes the "
                "files as the indexer makes its index files)\n\n");
    std::printf("  %8s | %10s %12s | %10s %10s %6s | %10s %10s %6s\n", "areas", "index s",
                "per area", "unzip -t s", "wall s", "ratio", "unpack s", "wall s", "ratio");
    double perAreaAt[2] = {0, 0};
    double ratioAt[2] = {0, 0}, unpackRatioAt[2] = {0, 0};
    // Two sizes so the time per area at 10,000 areas can be compared with that at 5,000.
    const size_t sizes[] = {5000, 10000};
    for (int s = 0; s < 2; ++s) {
        const size_t n = sizes[s];
        const std::string dir = scratch + "/many" + std::to_string(n);
        const std::string zip = scratch + "/many" + std::to_string(n) + ".zip";
        std::string cmd = "mkdir -p '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) return;
        std::string areasText;
        for (size_t i = 0; i < n; ++i) {
            char prefix[32];
            // Seven-digit zero-padded prefixes, e.g. 42 becomes 0000042 and its file 0000042.MSG;
            // each AREAS line is prefix, tab, name, tab, type "un".
            std::snprintf(prefix, sizeof prefix, "%07zu", i);
            areasText += std::string(prefix) + "\tgroup." + std::to_string(i) + "\tun\n";
            std::FILE* f = std::fopen((dir + "/" + prefix + ".MSG").c_str(), "wb");
            if (!f) return;
            std::fprintf(f, "#! rnews %zu\n%s", article.size(), article.c_str());
            std::fclose(f);
        }
        std::FILE* f = std::fopen((dir + "/AREAS").c_str(), "wb");
        if (!f) return;
        std::fwrite(areasText.data(), 1, areasText.size(), f);
        std::fclose(f);
        std::string out;
        // zip -j stores the files without their directory, so unpacking gives one flat directory
        // like the one indexed.
        if (bench::runCapturing({"zip", "-q", "-r", "-j", zip, dir}, out) != 0) {
            std::printf("  zip failed\n");
            return;
        }
        double index = 1e30, unzipCpu = 1e30, unzipWall = 1e30, unpackCpu = 1e30, unpackWall = 1e30;
        long found = 0;
        for (int rep = 0; rep < 3; ++rep) {
            // Index files from the previous repetition are removed so every run indexes with no
            // index file present.
            cmd = "rm -f '" + dir + "'/*.idx";
            if (std::system(cmd.c_str()) != 0) return;
            TAreaCollection areas(30, 100);
            bench::CpuStopwatch c;
            IndexOptions asNewPacket;
            asNewPacket.packetList = true;
            indexPacket(areas, dir + "/MANY.BKM", dir, "AREAS", asNewPacket);
            index = std::min(index, c.seconds());
            // found is the number of areas indexPacket listed, checked against n after the loop.
            found = areas.getCount();
            bench::Stopwatch w;
            const double before = bench::childrenCpuSeconds();
            bench::runCapturing({"unzip", "-tq", zip}, out);
            unzipCpu = std::min(unzipCpu, bench::childrenCpuSeconds() - before);
            unzipWall = std::min(unzipWall, w.seconds());
            // The unpack target is removed before each run so unzip makes every file anew.
            const std::string into = scratch + "/unpacked";
            cmd = "rm -rf '" + into + "'";
            if (std::system(cmd.c_str()) != 0) return;
            bench::Stopwatch w2;
            const double before2 = bench::childrenCpuSeconds();
            bench::runCapturing({"unzip", "-qq", "-o", zip, "-d", into}, out);
            unpackCpu = std::min(unpackCpu, bench::childrenCpuSeconds() - before2);
            unpackWall = std::min(unpackWall, w2.seconds());
        }
        // E.g. 0.50 s for 5,000 areas is 100 us per area.
        perAreaAt[s] = index / static_cast<double>(n);
        ratioAt[s] = index / unzipCpu;
        unpackRatioAt[s] = index / unpackCpu;
        std::printf("  %8s | %10.3f %9.1f us | %10.3f %10.3f %6.2f | %10.3f %10.3f %6.2f%s\n",
                    withThousands(n).c_str(), index, perAreaAt[s] * 1e6, unzipCpu, unzipWall,
                    ratioAt[s], unpackCpu, unpackWall, unpackRatioAt[s],
                    found == static_cast<long>(n) ? "" : "  (areas missing!)");
    }
    // Linear indexing keeps the per-area cost flat; the check allows 10,000 areas up to 1.5x the
    // per-area time at 5,000.
    const double growth = perAreaAt[1] / perAreaAt[0];
    std::printf("\n  10,000 areas against 5,000: %.2fx the time per area: %s\n", growth,
                growth <= 1.5 ? "PASS (linear)" : "FAIL (grows faster than the areas)");
    // Only the ratio against unpacking is judged; the ratio against unzip -t is printed for
    // reference.
    std::printf("  10,000 areas against unzip unpacking the same packet: %.2fx: %s (against "
                "unzip -t, which makes no file: %.2fx)\n",
                unpackRatioAt[1],
                unpackRatioAt[1] <= 2.0 ? "PASS (about as fast, at most 2x)"
                                        : "FAIL (more than 2x)",
                ratioAt[1]);
}

// ---- real messages, about 200 MiB of each kind ----

// The messages of a real packet's areas: rnews news areas and binary mail areas (the mail
// begins with its envelope line). Each as its envelope ("sender date") and its text.
struct RealMessage {
    std::string envelope, text;
};

// Reads each AREAS line as prefix, tab, name, tab, type, and splits <prefix>.MSG by the type's
// first letter; a line without two tabs is skipped, other kinds stop at once, and a message
// running past the file's end stops that file.
std::vector<RealMessage> realMessages(const std::string& dir) {
    std::vector<RealMessage> out;
    std::ifstream areas(dir + "/AREAS");
    std::string line;
    while (std::getline(areas, line)) {
        size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        const char kind = line[t2 + 1];
        std::ifstream in(dir + "/" + line.substr(0, t1) + ".MSG", std::ios::binary);
        std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (size_t pos = 0; pos < file.size();) {
            size_t start, length;
            // rnews: a "#! rnews N" line gives N, the byte length of the message that starts after
            // that line.
            if (kind == 'u') {
                size_t nl = file.find('\n', pos);
                if (nl == std::string::npos || file.compare(pos, 9, "#! rnews ") != 0) break;
                length = std::strtoul(file.c_str() + pos + 9, nullptr, 10);
                start = nl + 1;
            } else if (kind == 'b' || kind == 'B') {
                if (pos + 4 > file.size()) break;
                const auto* b = reinterpret_cast<const unsigned char*>(file.data() + pos);
                // Binary kinds: a 4-byte big-endian length, e.g. bytes 00 00 01 2C give 300,
                // followed by that many bytes.
                length = (size_t{b[0]} << 24) | (size_t{b[1]} << 16) | (size_t{b[2]} << 8) | b[3];
                start = pos + 4;
            } else {
                break;
            }
            if (start + length > file.size()) break;
            // Messages that carry no envelope of their own get this fixed sender and date.
            RealMessage m{"news@example.org Sat Jan  1 00:00:00 2026", file.substr(start, length)};
            // Mail whose text begins with a "From " line gives that line, less its "From ", as the
            // envelope, and the line is removed from the text.
            if (m.text.starts_with("From ")) {
                size_t nl = m.text.find('\n');
                m.envelope = m.text.substr(5, nl - 5);
                m.text.erase(0, nl + 1);
            }
            // A final newline lets frameReal split the text into whole lines.
            if (!m.text.ends_with("\n")) m.text += '\n';
            out.push_back(std::move(m));
            pos = start + length;
        }
    }
    return out;
}

// Appends the message as each kind frames it: mbox with body lines "From " escaped as ">From "
// and an empty line after it, MMDF between delimiter lines, rnews after its count.
void frameReal(const RealMessage& m, char kind, std::string& out) {
    switch (kind) {
    case 'm':
        out += "From " + m.envelope + "\n";
        // Lines starting "From " get a '>' so only the envelope line starts a message, e.g. "From
        // here on" becomes ">From here on"; this relies on the text ending in a newline.
        for (size_t pos = 0; pos < m.text.size();) {
            size_t nl = m.text.find('\n', pos);
            if (m.text.compare(pos, 5, "From ") == 0) out += '>';
            out.append(m.text, pos, nl + 1 - pos);
            pos = nl + 1;
        }
        // The empty line separates this message from the next envelope line.
        out += '\n';
        break;
    case 'M':
        // Each message sits between two delimiter lines, which is why grep later finds two per
        // message.
        out += "\x01\x01\x01\x01\n" + m.text + "\x01\x01\x01\x01\n";
        break;
    default:
        // rnews and any other letter: the byte-count line, then the text.
        out += "#! rnews " + std::to_string(m.text.size()) + "\n" + m.text;
    }
}

// A program's processor time on a file, its standard output thrown away or its first number.
double childSeconds(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    bool keepOutput, uint64_t& number) {
    std::string out;
    // The time is the growth of waited-for children's processor time, so it covers only the
    // program run here.
    const double before = bench::childrenCpuSeconds();
    if (keepOutput) {
        bench::runCapturing(argv, out, &env);
        number = std::strtoull(out.c_str(), nullptr, 10);
    } else {
        // Output goes to /dev/null so the measured cost is the program's own reading, with no
        // capture on the parent's side.
        int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ChildRequest request;
        request.argv = argv;
        request.env = &env;
        request.stdoutFd = devNull;
        runChild(request);
        ::close(devNull);
    }
    return bench::childrenCpuSeconds() - before;
}

void realThroughput(const std::string& zip, const std::string& scratch, bool quick) {
    const std::string dir = scratch + "/real";
    std::string out;
    if (bench::runCapturing({"mkdir", "-p", dir}, out) != 0 ||
        bench::runCapturing({"unzip", "-o", "-q", zip, "-d", dir}, out) != 0) {
        std::printf("\nReal messages: cannot unpack %s; left out\n", zip.c_str());
        return;
    }
    const std::vector<RealMessage> messages = realMessages(dir);
    if (messages.empty()) {
        std::printf("\nReal messages: none found in %s; left out\n", zip.c_str());
        return;
    }
    // The mailbox is made about 200 MiB; MMDF and rnews hold the same messages.
    const uint64_t goal = (quick ? 10u : 200u) << 20;
    struct File {
        char kind;
        std::string path;
        uint64_t bytes = 0;
    } files[] = {{'m', dir + "/big.mbox"}, {'M', dir + "/big.mmdf"}, {'u', dir + "/big.rnews"}};
    size_t count = 0;
    {
        std::string one[3];
        std::FILE* f[3];
        for (int k = 0; k < 3; ++k)
            f[k] = std::fopen(files[k].path.c_str(), "wb");
        // The real messages repeat in turn until the mbox alone reaches the goal; each one is
        // appended to all three files, so they hold the same messages and count is their number; a
        // file that failed to open stops the loop before any write.
        for (size_t i = 0; files[0].bytes < goal && f[0] && f[1] && f[2]; ++i, ++count) {
            for (int k = 0; k < 3; ++k) {
                one[k].clear();
                frameReal(messages[i % messages.size()], files[k].kind, one[k]);
                std::fwrite(one[k].data(), 1, one[k].size(), f[k]);
                files[k].bytes += one[k].size();
            }
        }
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = f[k] && std::fclose(f[k]) == 0 && ok;
        if (!ok) {
            std::printf("\nReal messages: cannot write the files under %s\n", dir.c_str());
            return;
        }
    }
    std::printf("\nReal messages: the %zu messages of %s repeated to %s messages; processor "
                "seconds, best of %d runs, files in the page cache\n",
                messages.size(), std::filesystem::weakly_canonical(zip).c_str(),
                withThousands(count).c_str(), repetitions);
    for (const File& f : files)
        std::printf("  %-6s %10s\n", kindName(f.kind), megabytes(f.bytes).c_str());

    const auto env = bench::cLocaleEnvironment();
    const std::string idx = dir + "/big.idx";
    double index[3] = {1e30, 1e30, 1e30};
    double loop = 1e30, cat = 1e30, grepMmdf = 1e30, grepRnews = 1e30;
    bool countsOk = true;
    uint64_t loopCount = 0, mmdfCount = 0, rnewsCount = 0, ignored = 0;
    // Each repetition indexes all three files into one shared index path and times the anchors;
    // std::min keeps each one's best run.
    for (int rep = 0; rep < repetitions; ++rep) {
        for (int k = 0; k < 3; ++k) {
            bench::CpuStopwatch c;
            long n = indexArea(files[k].path, idx, files[k].kind, true);
            index[k] = std::min(index[k], c.seconds());
            // count, the number of messages written, is the expected result for every kind.
            countsOk = countsOk && n == static_cast<long>(count);
        }
        bench::CpuStopwatch c;
        loopCount = countFromLines(files[0].path);
        loop = std::min(loop, c.seconds());
        cat = std::min(cat, childSeconds({"cat", files[0].path}, env, false, ignored));
        grepMmdf =
            std::min(grepMmdf, childSeconds({"grep", "-c", "^\x01\x01\x01\x01", files[1].path}, env,
                                            true, mmdfCount));
        grepRnews = std::min(grepRnews, childSeconds({"grep", "-c", "^#! rnews", files[2].path},
                                                     env, true, rnewsCount));
    }
    std::remove(idx.c_str());
    if (!countsOk) std::printf("  MISMATCH: indexArea found a count other than the one written\n");
    // Expected: one "From " line and one rnews line per message, and two delimiter lines per MMDF
    // message.
    if (loopCount != count || rnewsCount != count || mmdfCount != 2 * count)
        std::printf("  note: the anchors counted %llu \"From \" lines, %llu delimiter lines and "
                    "%llu rnews lines for %zu messages\n",
                    static_cast<unsigned long long>(loopCount),
                    static_cast<unsigned long long>(mmdfCount),
                    static_cast<unsigned long long>(rnewsCount), count);

    // goal is the largest passing ratio of indexing time to the anchor's time, e.g. mbox indexing
    // may take at most 1.2x the C loop.
    struct Row {
        const char* what;
        double indexSeconds;
        uint64_t bytes;
        const char* anchor;
        double anchorSeconds;
        double goal;
    } rows[] = {
        {"index mbox", index[0], files[0].bytes, "C loop counting \"From \" lines (memchr)", loop,
         1.2},
        {"index mbox", index[0], files[0].bytes, "cat (reading the bytes)", cat, 2.0},
        {"index MMDF", index[1], files[1].bytes, "grep -c '^\\x01\\x01\\x01\\x01'", grepMmdf, 1.0},
        {"index rnews", index[2], files[2].bytes, "grep -c '^#! rnews'", grepRnews, 0.6},
    };
    std::printf("\n  %-11s %8s %6s | %-40s %8s %6s | %6s %6s  %s\n", "indexing", "s", "MB/s",
                "against", "s", "MB/s", "ratio", "goal", "verdict");
    for (const Row& r : rows) {
        const double mb = static_cast<double>(r.bytes) / 1e6,
                     ratio = r.indexSeconds / r.anchorSeconds;
        std::printf("  %-11s %8.3f %6.0f | %-40s %8.3f %6.0f | %6.2f %6.2f  %s\n", r.what,
                    r.indexSeconds, mb / r.indexSeconds, r.anchor, r.anchorSeconds,
                    mb / r.anchorSeconds, ratio, r.goal, ratio <= r.goal ? "PASS" : "FAIL");
    }
    for (const File& f : files)
        std::remove(f.path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // The child modes are checked first: the parent starts this program with these arguments and
    // parses the lines they print.
    if (argc >= 3 && std::strcmp(argv[1], "--child-packet") == 0) return childPacket(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "--child-area") == 0)
        return childArea(argv[2], argv[3], argv[4][0]);

    bench::CommonOptions options = bench::parseCommonOptions(argc, argv);
    // The default packet path comes from the build and is replaced by --real-packet.
    std::string realPacket = KELVARA_REAL_PACKET;
    bool realOnly = false;
    for (size_t i = 0; i < options.rest.size(); ++i) {
        if (options.rest[i] == "--real-packet" && i + 1 < options.rest.size()) {
            realPacket = options.rest[++i];
        } else if (options.rest[i] == "--real-only") {
            realOnly = true;
        } else {
            std::fprintf(stderr, "usage: bench_indexing [--scratch DIR] [--quick] "
                                 "[--real-packet ZIP] [--real-only]\n");
            return 2;
        }
    }
    // --quick divides every message count by 20, e.g. 100,000 mbox messages become 5,000.
    const size_t div = options.quick ? 20 : 1;
    // About 200 MB: two rnews areas, the 100,000-message mailing list in mbox form, personal mail
    // in MMDF form, and the two binary kinds.
    const std::vector<AreaPlan> plan = {
        {0, "un", 24000 / div}, {1, "un", 10000 / div}, {2, "mn", 100000 / div},
        {3, "Mn", 30000 / div}, {4, "bn", 15000 / div}, {5, "Bn", 20000 / div},
    };

    // The scratch directory and all written in it are removed when main returns.
    bench::ScratchDir scratch(options.scratchParent, "kelvara-bench-index");
    std::printf("bench_indexing on %s\n", bench::machineLine().c_str());
    // --real-only skips the generated packet and runs just the real-message section.
    if (realOnly) {
        realThroughput(realPacket, scratch.path(), options.quick);
        return 0;
    }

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

    // The sections run in this order, each reporting on its own; the first two use the generated
    // packet, the later ones make their files in the scratch directory.
    indexPacketInChild(scratch.file("packet"), areas);
    throughput(areas);
    // 25,000 base messages, or 1,250 with --quick.
    memoryScaling(scratch.path(), 25000 / div);
    manyAreas(scratch.path());
    realThroughput(realPacket, scratch.path(), options.quick);
    return 0;
}
