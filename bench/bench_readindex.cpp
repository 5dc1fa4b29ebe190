// bench_readindex: loading one area into its sorted message list (readIndex with the read marks
// of the bookmark file and the kill test) for 10,000, 100,000 and 200,000 messages under each
// sort key. The cost must grow like n log n: the time per message at 200,000 at most 1.3 times
// that at 100,000. Afterwards (not timed) the order is checked against one-by-one insertion into
// the sorted collection, same-day messages in reverse file order included.
//
// Usage: bench_readindex [--scratch DIR] [--quick] [--verify-size N] [benchmark options]
#include "app/ReaderApp.h"
#include "bench/BenchPackets.h"
#include "bench/BenchSupport.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/IndexReader.h"
#include "store/Indexer.h"
#include "store/KillMatch.h"
#include "store/MessageOrder.h"
#include "store/MsgList.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::withThousands;

// A sort key value stored into ::sortKey before a load, with the label used in benchmark names and
// in the tables.
struct Key {
    int16_t sortKey;
    const char* name;
};
// The order here is the order of the rows in every table below.
constexpr Key keys[] = {{sortByDate, "date"}, {sortByAuthor, "author"}, {sortBySubject, "subject"}};

// The threading style of a new setup: subjects are ordered without a leading "Re: ".
constexpr int16_t defaultThreadingStyle = 2;

// Global because loadArea, run by the benchmark library, can reach nothing else. prepare fills
// index with one file per size and a single bookmark file.
struct Data {
    std::string bookmark;
    std::map<long, std::string> index; // message count -> index file
};
Data data;

// Makes one index file of the largest size with the indexer, and the smaller ones as its first
// lines, so that every size holds the same kind of messages.
bool prepare(const bench::ScratchDir& scratch, const std::vector<long>& sizes) {
    // The sizes arrive in ascending order, so the last one is the largest.
    const long largest = sizes.back();
    const std::string msg = scratch.file("area.msg"), idx = scratch.file("area.idx");
    bench::SampleMessages source(bench::allSampleAreas);
    std::string error;
    bench::Stopwatch clock;
    uint64_t bytes = bench::writeMessageFile(msg, 'B', source, static_cast<size_t>(largest), error);
    if (bytes == 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", msg.c_str(), error.c_str());
        return false;
    }
    long count = indexArea(msg, idx, 'B');
    std::remove(msg.c_str()); // only the index is read from here on
    if (count != largest) {
        std::fprintf(stderr, "indexing found %ld messages, %ld were written\n", count, largest);
        return false;
    }
    std::printf("Area of %s messages of every sample area (%s, binary kind) indexed in %.1f s; "
                "index file %s\n",
                withThousands(static_cast<uint64_t>(largest)).c_str(),
                bench::megabytes(bytes).c_str(), clock.seconds(),
                bench::megabytes(bench::fileSize(idx)).c_str());

    std::ifstream all(idx, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(all, line))
        lines.push_back(line + "\n");
    for (long n : sizes) {
        std::string path = scratch.file("area" + std::to_string(n) + ".idx");
        std::ofstream out(path, std::ios::binary);
        for (long i = 0; i < n; ++i)
            out << lines[static_cast<size_t>(i)];
        // A failed write of any size file stops the preparation.
        if (!out) return false;
        data.index[n] = path;
    }
    data.bookmark = scratch.file("area.bkm");
    // One bookmark file written for the largest count serves every size.
    return bench::writeBookmarkFile(data.bookmark, static_cast<size_t>(largest));
}

// Each iteration makes an empty collection outside the clock. It times only readIndex in processor
// time and hands that to the library as the iteration's manual time. The collection is destroyed
// after the clock is read. A failed load or a wrong count ends the benchmark with an error.
void loadArea(benchmark::State& state, int16_t key, long n) {
    ::sortKey = key;
    for (auto _ : state) {
        auto list = std::make_unique<TMsgCollection>(30, 100);
        bench::CpuStopwatch clock;
        int result = readIndex(*list, data.index[n], data.bookmark, fileSignatureSize, n);
        state.SetIterationTime(clock.seconds());
        if (result != 1 || list->getCount() != n) {
            state.SkipWithError("readIndex failed");
            break;
        }
    }
}

// Shows the median and the fastest of the repetitions of each benchmark (or its only run, or its
// error) and keeps the fastest: on a shared machine it is the one least disturbed by other work.
class Collector : public benchmark::ConsoleReporter {
  public:
    // Tabular console output, one column for each counter.
    Collector() : ConsoleReporter(OO_Tabular) {}
    // Keeps only errors, the median and min aggregates, and runs without repetitions. It records
    // the min, or the single run, under the benchmark's name. Because the benchmarks use manual
    // time in milliseconds, the adjusted real time is the processor time in milliseconds.
    void ReportRuns(const std::vector<Run>& reports) override {
        std::vector<Run> shown;
        for (const Run& r : reports) {
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            const bool median = aggregate && r.aggregate_name == "median";
            const bool fastest = aggregate && r.aggregate_name == "min";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (!r.error_occurred && !median && !fastest && !single) continue;
            shown.push_back(r);
            if (!r.error_occurred && (fastest || single))
                millis[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
    // Benchmark name to fastest time in milliseconds, looked up through benchName.
    std::map<std::string, double> millis;
};

// The kill lists of a reader who killed two threads and one author, in place while it lives.
struct KillLists {
    // Fills two pick lists with two subjects and one author and points the global kill lists at
    // them. The destructor resets the globals, so they never point at lists that no longer exist.
    // Copying is deleted because the globals refer to this object's own members.
    explicit KillLists(const std::string& missingFile)
        : subjects(missingFile), authors(missingFile) {
        subjects.insertText("test");
        subjects.insertText("re: Rereading Middlemarch");
        authors.insertText("kd9xq@bbs.example.com");
        subjectKillList = &subjects;
        authorKillList = &authors;
    }
    ~KillLists() { subjectKillList = authorKillList = nullptr; }
    KillLists(const KillLists&) = delete;
    KillLists& operator=(const KillLists&) = delete;

    TPickList subjects, authors;
};

// One load in a fresh process (run as a child): prints its processor time in seconds.
int childLoad(int16_t key, long n, const std::string& idx, const std::string& bookmark) {
    KillLists kill(idx + ".no-such-list");
    setup.options.threadingStyle = defaultThreadingStyle;
    ::sortKey = key;
    TMsgCollection list(30, 100);
    bench::CpuStopwatch clock;
    int result = readIndex(list, idx, bookmark, fileSignatureSize, n);
    const double seconds = clock.seconds();
    std::printf("%.6f\n", seconds);
    return result == 1 && list.getCount() == n ? 0 : 1;
}

// For example "readIndex/subject/200000". The same string names the registration and looks up the
// Collector's result, so both must come from here.
std::string benchName(const Key& k, long n) {
    return std::string("readIndex/") + k.name + "/" + std::to_string(n);
}

// The loaded list against one-by-one insertion of the same entries in file order.
bool verifyOrder(long n) {
    bool allOk = true;
    struct Style {
        int16_t key;
        int16_t threading;
        const char* name;
    };
    const Style styles[] = {{sortByDate, defaultThreadingStyle, "date"},
                            {sortByAuthor, defaultThreadingStyle, "author"},
                            {sortBySubject, defaultThreadingStyle, "subject (less Re:)"},
                            {sortBySubject, 0, "subject (whole)"}};
    std::printf("\nOrder check on %s messages (not timed): readIndex's list against one-by-one "
                "insertion into the sorted collection\n",
                withThousands(static_cast<uint64_t>(n)).c_str());
    for (const Style& s : styles) {
        ::sortKey = s.key;
        setup.options.threadingStyle = s.threading;
        TMsgCollection loaded(30, 100);
        if (readIndex(loaded, data.index[n], data.bookmark, fileSignatureSize, n) != 1) {
            std::printf("  %-20s readIndex failed\n", s.name);
            allOk = false;
            continue;
        }

        TMsgCollection inserted(30, 100);
        std::ifstream in(data.index[n], std::ios::binary);
        std::string line;
        bench::Stopwatch clock;
        while (std::getline(in, line)) {
            auto entry = std::make_unique<TIndexEntry>();
            // getline drops the newline, so it is put back before the line is parsed.
            line += '\n';
            // The first line that does not parse ends the insertion; the difference in count then
            // shows up as a mismatch.
            if (!parseIndexLine(line, *entry)) break;
            // The pointer is released only after insert, so the collection holds the entry from
            // here on.
            inserted.insert(entry.release());
        }
        const double oneByOne = clock.seconds();

        const ccIndex count = loaded.getCount();
        ccIndex firstDiff = -1;
        // A difference in count is reported as a difference at row 0.
        if (inserted.getCount() != count) firstDiff = 0;
        for (ccIndex i = 0; firstDiff < 0 && i < count; ++i)
            if (loaded.entry(i)->offset != inserted.entry(i)->offset) firstDiff = i;

        // Equal keys: the date order lists the later message of the file first, the others keep
        // the file's order.
        const TListOrder order = TListOrder::current();
        long ties = 0, wrongTies = 0, killed = 0, read = 0;
        for (ccIndex i = 0; i < count; ++i) {
            const TIndexEntry& e = *loaded.entry(i);
            killed += (e.flags & msgKilled) != 0;
            read += (e.flags & msgRead) != 0;
            if (i + 1 == count) break;
            const TIndexEntry& next = *loaded.entry(i + 1);
            if (order.compareKeys(order.keyOf(e), order.keyOf(next)) != 0) continue;
            ++ties;
            const bool reversed = e.offset > next.offset;
            if (reversed != (s.key == sortByDate)) ++wrongTies;
        }
        const bool ok = firstDiff < 0 && wrongTies == 0;
        allOk = allOk && ok;
        std::printf("  %-20s %s; %s neighbours with equal keys, %s of them %s; one-by-one "
                    "insertion took %.2f s (%s killed, %s read)\n",
                    s.name, firstDiff < 0 ? "same order" : "ORDER DIFFERS",
                    withThousands(static_cast<uint64_t>(ties)).c_str(),
                    wrongTies == 0 ? "all" : "NOT all",
                    s.key == sortByDate ? "in reverse file order" : "in file order", oneByOne,
                    withThousands(static_cast<uint64_t>(killed)).c_str(),
                    withThousands(static_cast<uint64_t>(read)).c_str());
        // With an empty list nothing is printed. A row missing from the inserted list is shown
        // with offset -1.
        if (firstDiff >= 0 && firstDiff < count)
            std::printf("    first difference at row %ld: offset %lld loaded, %lld inserted\n",
                        static_cast<long>(firstDiff),
                        static_cast<long long>(loaded.entry(firstDiff)->offset),
                        firstDiff < inserted.getCount()
                            ? static_cast<long long>(inserted.entry(firstDiff)->offset)
                            : -1LL);
    }
    // The default threading is restored for whatever follows.
    setup.options.threadingStyle = defaultThreadingStyle;
    return allOk;
}

} // namespace

int main(int argc, char** argv) {
    // The child mode is checked before any option parsing. It takes the key, count, index path and
    // bookmark path as arguments two to five.
    if (argc == 6 && std::string(argv[1]) == "--child-load")
        return childLoad(static_cast<int16_t>(std::atoi(argv[2])), std::atol(argv[3]), argv[4],
                         argv[5]);
    bench::CommonOptions options = bench::parseCommonOptions(argc, argv);
    long verifySize = options.quick ? 10000 : 100000;
    // Everything except --verify-size and its value goes to the benchmark library, with the
    // program name first, as the library expects.
    std::vector<char*> rest{argv[0]};
    for (size_t i = 0; i < options.rest.size(); ++i) {
        if (options.rest[i] == "--verify-size" && i + 1 < options.rest.size())
            verifySize = std::atol(options.rest[++i].c_str());
        else
            rest.push_back(options.rest[i].data());
    }
    int benchArgc = static_cast<int>(rest.size());
    benchmark::Initialize(&benchArgc, rest.data());
    // Arguments left over after the library takes its own flags end the run with status 2.
    if (benchmark::ReportUnrecognizedArguments(benchArgc, rest.data())) return 2;

    const std::vector<long> sizes = options.quick ? std::vector<long>{1000, 10000, 20000}
                                                  : std::vector<long>{10000, 100000, 200000};
    // The order check can only use a prepared size, so the size is capped at the largest one.
    if (verifySize > sizes.back()) verifySize = sizes.back();

    std::printf("bench_readindex on %s\n", bench::machineLine().c_str());
    bench::ScratchDir scratch(options.scratchParent, "kelvara-bench-readindex");
    if (!prepare(scratch, sizes)) return 1;

    // Lives until the end of main, so the kill test applies to the benchmarks and to the order
    // check alike.
    KillLists kill(scratch.file("no-such-list"));
    setup.options.threadingStyle = defaultThreadingStyle;

    std::printf(
        "readIndex with the read marks of a bookmark file and kill lists of %d subjects "
        "and %d author; threading style %d.\nTime: processor time of the loading thread (user + "
        "system; other work on the machine does not add to it); 10 repetitions, the "
        "fastest counts.\nFirst all runs in this one process, then the verdict from loads in "
        "fresh processes.\n\n",
        kill.subjects.getCount(), kill.authors.getCount(), defaultThreadingStyle);
    // Nine benchmarks, three keys by three sizes. Each has ten repetitions, plus a min statistic
    // next to the built-in aggregates, and only the aggregates are reported.
    for (const Key& k : keys)
        for (long n : sizes)
            benchmark::RegisterBenchmark(benchName(k, n).c_str(), loadArea, k.sortKey, n)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Repetitions(10)
                ->ComputeStatistics("min",
                                    [](const std::vector<double>& v) {
                                        return *std::min_element(v.begin(), v.end());
                                    })
                ->ReportAggregatesOnly(true);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\nTime per message in this process (fastest repetition):\n");
    std::printf("  %-8s", "key");
    for (long n : sizes)
        std::printf(" %12s", (withThousands(static_cast<uint64_t>(n)) + " msgs").c_str());
    std::printf(" %14s %14s\n", "ratio top/mid", "ratio mid/low");
    for (const Key& k : keys) {
        std::vector<double> perMessage;
        for (long n : sizes) {
            auto it = collector.millis.find(benchName(k, n));
            // Milliseconds times 1e6 over n gives nanoseconds: 25 ms over 100,000 messages is 250
            // ns. A missing result counts as 0, which makes its ratios 0.
            perMessage.push_back(it == collector.millis.end() ? 0.0 : it->second * 1e6 / n); // ns
        }
        std::printf("  %-8s", k.name);
        for (double ns : perMessage)
            std::printf(" %9.0f ns", ns);
        // The ratio of the largest size to the middle one, and of the middle to the smallest, each
        // 0 when its divisor is 0.
        const double top = perMessage[1] > 0 ? perMessage[2] / perMessage[1] : 0;
        const double mid = perMessage[0] > 0 ? perMessage[1] / perMessage[0] : 0;
        std::printf(" %14.2f %14.2f\n", top, mid);
    }

    // The verdict: each load in a fresh process, as when the reader opens an area, so that
    // both sizes meet the same state of the heap; the two sizes alternate, so that a change in
    // the machine's load weighs on both alike.
    const long mid = sizes[1], top = sizes[2];
    // Twelve rounds of two children per key: 72 child processes in all.
    constexpr int rounds = 12;
    std::printf("\nEach load in a fresh process, %s and %s messages alternately, %d rounds, the "
                "fastest of each (the verdict):\n",
                withThousands(static_cast<uint64_t>(mid)).c_str(),
                withThousands(static_cast<uint64_t>(top)).c_str(), rounds);
    bool allPass = true;
    for (const Key& k : keys) {
        double best[2] = {1e30, 1e30};
        for (int r = 0; r < rounds; ++r) {
            for (int i = 0; i < 2; ++i) {
                const long n = i == 0 ? mid : top;
                std::string out;
                // The program runs itself in child mode and captures the child's output. Any
                // nonzero status ends the benchmark with 1.
                int status = bench::runCapturing({bench::selfPath(), "--child-load",
                                                  std::to_string(k.sortKey), std::to_string(n),
                                                  data.index[n], data.bookmark},
                                                 out);
                if (status != 0) {
                    std::printf("  the loading child failed (status %d)\n", status);
                    return 1;
                }
                best[i] = std::min(best[i], std::strtod(out.c_str(), nullptr));
            }
        }
        // For example, a best of 0.030 s at 100,000 messages is 300 ns a message. A best of 0.072
        // s at 200,000 is 360 ns. The ratio is then 1.2, a PASS.
        const double perMid = best[0] * 1e9 / static_cast<double>(mid);
        const double perTop = best[1] * 1e9 / static_cast<double>(top);
        const double ratio = perTop / perMid;
        const bool pass = ratio <= 1.3;
        allPass = allPass && pass;
        std::printf("  %-8s %6.0f ns %6.0f ns per message: ratio %.2f %s\n", k.name, perMid, perTop,
                    ratio, pass ? "PASS" : "FAIL");
    }
    std::printf("  (the time per message at %s must be at most 1.3 times that at %s: %s)\n",
                withThousands(static_cast<uint64_t>(top)).c_str(),
                withThousands(static_cast<uint64_t>(mid)).c_str(), allPass ? "PASS" : "FAIL");

    // Runs after all timing, so its one-by-one insertion does not affect any measured load.
    bool ordered = verifyOrder(verifySize);
    std::printf("  order: %s\n", ordered ? "PASS" : "FAIL");
    benchmark::Shutdown();
    return 0;
}
