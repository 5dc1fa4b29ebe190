// bench_msglist: opening an area of 100,000 messages in the reader and paging through its
// message list, in a headless application: the time from choosing the area to its list on the
// screen (loading the sorted list, then the dialog drawn), the time to draw one page, and the
// time each key press takes until the screen is flushed again.
//
// The area opened and left ten times: the best time to load its sorted list, the memory a message
// takes in the list (the most the resident set stood above its figure before), and the resident set
// before, at its peak and after the tenth.
//
// Then one message opened in the message window and paged with PgDn, as stored text and as the
// same text in MIME forms (quoted-printable and signed; base64 beside a 256 KB attachment; HTML
// only), in the decoded view and as stored.
//
// Usage: bench_msglist [--scratch DIR] [--quick]
#include "app/ReaderApp.h"
#include "bench/BenchPackets.h"
#include "bench/BenchSupport.h"
#include "frame/ReaderPalette.h"
#include "reading/MsgListDialog.h"
#include "reading/MsgViewer.h"
#include "reading/MsgWindow.h"
#include "reading/ReadingSession.h"
#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "store/IndexReader.h"
#include "store/Indexer.h"
#include "store/MessageOrder.h"
#include "store/MsgList.h"
#include "store/SetupRecord.h"
#include "ui/DeskTop.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::base64;
using bench::withThousands;

// The application the benchmark drives: its palette is the reader's palette built over appPalette,
// so the views draw with the reader's colours rather than the base palette.
struct TBenchApp : TApplication {
    TPalette& getPalette() const override { return readerPalette(appPalette); }
};

// The three scratch files of the large area and the message count the indexer reported for it;
// prepare fills it and every later step reads it.
struct Area {
    std::string msgPath, idxPath, bookmark;
    long count = 0;
};

// Writes count sample messages as a binary-kind ('B') message file and indexes it. It also writes
// a bookmark file for the same count. It fails if nothing was written (zero bytes), or if the
// indexer's count differs from the number written, or with the bookmark writer's own result.
bool prepare(const bench::ScratchDir& scratch, long count, Area& area) {
    area.msgPath = scratch.file("big.msg");
    area.idxPath = scratch.file("big.idx");
    area.bookmark = scratch.file("big.bkm");
    bench::SampleMessages source(bench::allSampleAreas);
    std::string error;
    uint64_t bytes =
        bench::writeMessageFile(area.msgPath, 'B', source, static_cast<size_t>(count), error);
    if (bytes == 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", area.msgPath.c_str(), error.c_str());
        return false;
    }
    // The indexer's count is checked against what was written, so that the timings below always
    // concern exactly count messages.
    area.count = indexArea(area.msgPath, area.idxPath, 'B');
    if (area.count != count) {
        std::fprintf(stderr, "indexing found %ld messages, %ld were written\n", area.count, count);
        return false;
    }
    std::printf("Area of %s messages (%s, binary kind, every sample area's conversations)\n",
                withThousands(static_cast<uint64_t>(count)).c_str(),
                bench::megabytes(bytes).c_str());
    // The bookmark file gives readIndex read marks for every message, so each load applies them as
    // the reader would.
    return bench::writeBookmarkFile(area.bookmark, static_cast<size_t>(count));
}

// The times of one kind of key press, kept in milliseconds. print sorts a copy, so the order of
// recording is kept. It prints nothing for a kind never timed. The median is the element at
// size/2: for four times 1, 2, 3 and 9 ms it reports 3 ms, the upper of the two middle values.
struct Latencies {
    std::vector<double> ms;
    void add(double seconds) { ms.push_back(seconds * 1e3); }
    void print(const char* what) {
        if (ms.empty()) return;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        std::printf("    %-34s %5zu %-7s mean %7.3f ms, median %7.3f ms, max %7.3f ms\n", what,
                    s.size(),
                    s.size() == 1 ? "press:" : "presses:", sum / static_cast<double>(s.size()),
                    s[s.size() / 2], s.back());
    }
};

// One key of the script and what it is reported as.
struct Press {
    // The key code posted to the headless driver.
    uint16_t key;
    // The label is also the key of the latencies map, so every press with the same label is pooled
    // into one line of the report.
    const char* what;
};

// The goals: the list on the screen within 40 ms, at most 300 bytes a message, and after leaving
// the list the program back near its size before (within 1 MiB).
constexpr double openGoalMs = 40;
// Compared with the resident-set growth turned into bytes a message: grown KiB times 1024 over the
// message count.
constexpr double bytesGoal = 300;
// In KiB, like the figures of currentRssKb, and compared with the resident set after the tenth
// list minus the one before the first.
constexpr long leftGoalKb = 1024;

// The results of the ten loads. The best times start at 1e30 so that the first real time replaces
// them. firstCpu is the first load's processor time. The memory figures are in KiB.
struct Openings {
    double bestWall = 1e30, bestCpu = 1e30, firstCpu = 0;
    long before = 0, peak = 0, after = 0, grown = 0;
};

// Sets the same subject order and threading style as run, over a one-area collection. It then
// loads the sorted list ten times, freeing it after each load, and tracks the best times and the
// resident set. If readIndex fails, it returns whatever has been gathered so far.
Openings openTenTimes(const Area& area) {
    Openings o;
    ::sortKey = sortBySubject;
    setup.options.threadingStyle = 2;
    TAreaCollection areas(30, 100);
    areas.insert(
        new TAreaEntry(areaTitle(area.count, "comp.bench.big"), area.msgPath, area.idxPath));
    // Before and peak start from the same reading, so a list that never raises the resident set
    // shows a peak equal to before.
    o.before = o.peak = bench::currentRssKb();
    for (int i = 0; i < 10; ++i) {
        bench::Stopwatch wall;
        bench::CpuStopwatch cpu;
        auto list = std::make_unique<TMsgCollection>(30, 100);
        // A return of 1 is taken as success; any other value ends the measurement at once.
        if (readIndex(*list, area.idxPath, area.bookmark, runOffset(areas, 0),
                      areaRunLength(*areas.entry(0))) != 1) {
            std::printf("readIndex failed\n");
            return o;
        }
        o.bestWall = std::min(o.bestWall, wall.seconds());
        o.bestCpu = std::min(o.bestCpu, cpu.seconds());
        // On the first pass bestCpu still equals this pass's processor time, so firstCpu shows the
        // cost of a load with a fresh heap.
        if (i == 0) o.firstCpu = o.bestCpu;
        // Read while the list is still loaded, so peak and grown include the whole list.
        const long rss = bench::currentRssKb();
        o.peak = std::max(o.peak, rss);
        // Above the figure before, as the chooser sees it: what a heap kept from an earlier
        // list counts too.
        o.grown = std::max(o.grown, rss - o.before);
        // Destroying the collection before the next pass means each pass starts with no list held.
        list.reset(); // leaving the area
    }
    // Measured after the last list was destroyed: the leftover, compared with before, is the test
    // of leaving the area.
    o.after = bench::currentRssKb();
    return o;
}

// The opening time adds the best processor time of the load to the show time measured by run at
// 80x25. For example, a 25 ms load plus 12 ms to show makes 37 ms, which passes the 40 ms goal.
void printOpenings(const Area& area, const Openings& o, double showMs) {
    const double bestCpu = o.bestCpu, bestWall = o.bestWall;
    const long grown = o.grown, before = o.before, peak = o.peak, after = o.after;
    const double openMs = bestCpu * 1e3 + showMs;
    // For example, 29,297 KiB grown over 100,000 messages gives 29,297 × 1024 / 100,000 ≈ 300
    // bytes, just at the goal, and so PASS.
    const double bytes = static_cast<double>(grown) * 1024.0 / static_cast<double>(area.count);
    std::printf("\n  The area opened and left ten times (subject order):\n");
    std::printf("    open (load the sorted list, best of 10: %.1f ms processor, %.1f ms wall, the "
                "first %.1f ms processor; show the list %.1f ms): %.1f ms, goal <= %.0f ms: %s\n",
                bestCpu * 1e3, bestWall * 1e3, o.firstCpu * 1e3, showMs, openMs, openGoalMs,
                openMs <= openGoalMs ? "PASS" : "FAIL");
    std::printf("    memory of the loaded list: %.0f bytes a message (%.1f MB), goal <= %.0f: %s\n",
                bytes, static_cast<double>(grown) / 1024.0, bytesGoal,
                bytes <= bytesGoal ? "PASS" : "FAIL");
    std::printf("    resident set at the chooser: %.1f MB before, %.1f MB at the peak, %.1f MB "
                "after the tenth list was left: %s\n",
                static_cast<double>(before) / 1024.0, static_cast<double>(peak) / 1024.0,
                static_cast<double>(after) / 1024.0,
                after - before <= leftGoalKb ? "PASS (back within 1 MiB)" : "FAIL");
}

// Installs a headless screen of the given size and loads the list with wall and processor clocks
// running. It then opens the area with readArea while a callback drives a script of key presses
// and times each one. It returns the processor time from the end of the load to the list on the
// screen, or 0 if readIndex fails.
double run(const Area& area, int width, int height, int presses) {
    THeadlessDriver& d = THeadlessDriver::install(width, height);
    TBenchApp app;
    // A new start: subject order, the setup's default threading and reading styles.
    ::sortKey = sortBySubject;
    setup.options.threadingStyle = 2;
    setup.options.readingStyle = 0;

    TAreaCollection areas(30, 100);
    areas.insert(
        new TAreaEntry(areaTitle(area.count, "comp.bench.big"), area.msgPath, area.idxPath));

    // With 300 presses the script holds 300 PgDn, End, 300 PgUp, Home, 300 Down and 30 Tab: 932
    // keys, then Esc. With 50 presses it holds 157 keys.
    std::vector<Press> script;
    for (int i = 0; i < presses; ++i)
        script.push_back({kbPgDn, "PgDn"});
    script.push_back({kbEnd, "End (last message)"});
    for (int i = 0; i < presses; ++i)
        script.push_back({kbPgUp, "PgUp"});
    script.push_back({kbHome, "Home (first message)"});
    for (int i = 0; i < presses; ++i)
        script.push_back({kbDown, "Down (a new page at the last row)"});
    for (int i = 0; i < presses / 10; ++i)
        script.push_back({kbTab, "Tab (next subject)"});

    std::map<std::string, Latencies> latencies;
    std::vector<std::string> firstPage;
    double openSeconds = 0, drawMs = 0, drawFlushMs = 0;
    size_t next = 0;
    const char* pending = nullptr;
    bench::Stopwatch pressClock;

    // Both clocks start before the load, so openSeconds covers load plus show; the show part is
    // the difference taken at the report.
    bench::Stopwatch openClock;
    bench::CpuStopwatch openCpu;
    TMsgCollection list(30, 100);
    int loaded = readIndex(list, area.idxPath, area.bookmark, runOffset(areas, 0),
                           areaRunLength(*areas.entry(0)));
    const double loadSeconds = openClock.seconds(), loadCpu = openCpu.seconds();
    double openCpuSeconds = 0;
    // The resident set with the list loaded but before the dialog is built.
    const long rssLoaded = bench::currentRssKb();
    if (loaded != 1) {
        std::printf("readIndex failed\n");
        return 0;
    }

    // The callback treats each call as a settled screen. The first call, with no press pending,
    // marks the list as shown. Each later call closes the timing of the pending press, then posts
    // the next key of the script, or Esc once the script is used up.
    d.onEmpty = [&](THeadlessDriver& drv) {
        if (!pending) {
            // The list is on the screen for the first time.
            openSeconds = openClock.seconds();
            openCpuSeconds = openCpu.seconds();
            for (int y = 0; y < std::min(height, 5); ++y)
                firstPage.push_back(drv.rowText(y));
            // Only when the current view is the list dialog are the draw times taken; otherwise
            // they stay 0.
            auto* dialog = dynamic_cast<TMsgListDialog*>(TProgram::deskTop->current);
            if (dialog) {
                // A thousand draws are averaged. The second loop also flushes after each draw, so
                // the gap between the two figures is the cost of the flush.
                constexpr int draws = 1000;
                bench::Stopwatch c1;
                for (int i = 0; i < draws; ++i)
                    dialog->list->drawView();
                drawMs = c1.seconds() * 1e3 / draws;
                bench::Stopwatch c2;
                for (int i = 0; i < draws; ++i) {
                    dialog->list->drawView();
                    TScreen::flush();
                }
                drawFlushMs = c2.seconds() * 1e3 / draws;
            }
        } else {
            // Presses are recorded under their label. A call after Esc is recorded under "Esc",
            // which the report never prints because it walks only the script's labels.
            latencies[pending].add(pressClock.seconds());
        }
        if (next < script.size()) {
            pending = script[next].what;
            drv.postKey(script[next].key);
            ++next;
            // The clock restarts after the key is posted, so each time runs from that key to the
            // next call of the callback.
            pressClock = bench::Stopwatch();
        } else {
            pending = "Esc";
            drv.postKey(kbEsc);
        }
    };
    int16_t msgIndex = 0;
    TAreaResult result = readArea(0, msgIndex, areas, list, "Newsgroup: ");
    // The callback refers to this function's locals, so it is cleared before they go out of scope.
    d.onEmpty = nullptr;
    // Leaving the area frees the list.
    bench::Stopwatch leaveClock;
    // Freeing the list is what leaving the area costs; it is timed on its own.
    list.freeAll();
    const double leaveSeconds = leaveClock.seconds();

    std::printf("\n  Screen %dx%d (%d message rows):\n", width, height, height - 4);
    std::printf("    open the area: %.1f ms = load the sorted list %.1f ms (readIndex, subject "
                "order) + show the list %.1f ms\n",
                openSeconds * 1e3, loadSeconds * 1e3, (openSeconds - loadSeconds) * 1e3);
    std::printf("      in processor time: %.1f ms = %.1f ms + %.1f ms\n", openCpuSeconds * 1e3,
                loadCpu * 1e3, (openCpuSeconds - loadCpu) * 1e3);
    std::printf("    draw one page of the list: %.3f ms; with the screen flushed: %.3f ms\n",
                drawMs, drawFlushMs);
    // Walks the script and erases each label after its first print, so each kind is printed once,
    // in the order it first appears.
    for (const Press& p : script) {
        auto it = latencies.find(p.what);
        if (it == latencies.end()) continue;
        it->second.print(p.what);
        latencies.erase(it);
    }
    std::printf("    leave the area (the list freed): %.1f ms\n", leaveSeconds * 1e3);
    std::printf("    resident memory with the list loaded: %.1f MB; left with code %d\n",
                rssLoaded / 1024.0, result.code);
    std::printf("    the screen when the list opened:\n");
    for (const auto& row : firstPage)
        std::printf("      |%s|\n", row.c_str());
    // The show time in processor time: the clock at the first call of the callback minus the
    // load's own processor time.
    return openCpuSeconds - loadCpu;
}

// A long sample message, then the same text in three MIME forms.
std::vector<std::pair<std::string, std::string>> sampleForms() {
    // One long sample message supplies the header and the body for all four forms.
    bench::SampleMessages source(bench::allSampleAreas, 8);
    soupgen::Message m = source.next();
    std::string header;
    for (const std::string& line : m.header)
        header += line + "\n";
    std::string qp;
    // Only '=' is encoded, as =3D; every other character passes through unchanged, so the decoded
    // view has just that escape to undo.
    for (char c : m.body)
        qp += c == '=' ? std::string("=3D") : std::string(1, c);
    std::string html = "<html><body><p>";
    // Newlines become <br> with a newline kept, and '<' becomes &lt;, so the body survives as HTML
    // text.
    for (char c : m.body)
        html += c == '\n'  ? std::string("<br>\n")
                : c == '<' ? std::string("&lt;")
                           : std::string(1, c);
    html += "</p></body></html>\n";
    std::string attachment;
    // 262,144 bytes from the expression i * 7 % 251, the same on every run, encoded in base64 as
    // the attachment.
    for (int i = 0; i < 256 * 1024; ++i)
        attachment += static_cast<char>(i * 7 % 251);
    const std::string mime = "MIME-Version: 1.0\n";
    // Four named texts. The name "plain text" is matched in runMessages to skip its decoded view.
    return {
        {"plain text", header + "\n" + m.body},
        {"MIME: signed, quoted-printable",
         header + mime +
             "Content-Type: multipart/signed; boundary=\"s1\"; "
             "protocol=\"application/pgp-signature\"\n\n"
             "--s1\nContent-Type: text/plain; charset=us-ascii\n"
             "Content-Transfer-Encoding: quoted-printable\n\n" +
             qp +
             "\n--s1\nContent-Type: application/pgp-signature\n\n-----BEGIN PGP "
             "SIGNATURE-----\nabc\n-----END PGP SIGNATURE-----\n--s1--\n"},
        {"MIME: base64 text, 256 KB attachment",
         header + mime +
             "Content-Type: multipart/mixed; boundary=\"m1\"\n\n--m1\n"
             "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
             "base64\n\n" +
             base64(m.body) +
             "--m1\nContent-Type: application/octet-stream; name=\"data.bin\"\n"
             "Content-Transfer-Encoding: base64\n\n" +
             base64(attachment) + "--m1--\n"},
        {"MIME: HTML only", header + mime + "Content-Type: text/html; charset=us-ascii\n\n" + html},
    };
}

// Concatenates the four forms into one file, with one index entry per form. Each form is opened in
// the message window repeats times, in the stored view and, except the plain text, in the decoded
// view. The window is paged with PgDn to the end each time; the median open and PgDn times are
// printed.
void runMessages(const bench::ScratchDir& scratch, int repeats) {
    const std::string path = scratch.file("forms.msg");
    std::string file;
    std::vector<std::pair<std::string, TIndexEntry>> entries;
    for (auto& [name, text] : sampleForms()) {
        // The offset is the file size before this text is appended, so each entry points at the
        // start of its own text: the second entry's offset is the length of the first text. The
        // size is passed as a decimal string.
        entries.push_back({name, TIndexEntry(static_cast<int64_t>(file.size()), "", "Subject",
                                             "a@example.com", "Tue, 05 Jul 1994 10:00:00 GMT",
                                             std::to_string(text.size()), "100")});
        file += text;
    }
    file += "\n";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }

    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TBenchApp app;
    std::printf("\n  One message in the message window at 80x25 (median of %d opens; PgDn to the "
                "end of the text):\n",
                repeats);
    std::printf("    %-38s %-8s %9s %7s %12s\n", "message", "view", "open", "lines", "PgDn median");
    for (auto& [name, entry] : entries) {
        for (bool decoded : {false, true}) {
            // The plain text has no MIME parts, so only its stored view is measured.
            if (decoded && name == "plain text") continue;
            // The flag is shared by every viewer. It is set before each batch of opens and left
            // true at the end.
            TMsgViewer::showDecoded = decoded;
            std::vector<double> opens, pages;
            int lines = 0;
            for (int r = 0; r < repeats; ++r) {
                // Cleared for each open, so the first call of the callback records the open time
                // and later calls record PgDn times.
                bool shown = false;
                bench::Stopwatch clock;
                d.onEmpty = [&](THeadlessDriver& drv) {
                    if (!shown) {
                        opens.push_back(clock.seconds() * 1e3);
                        shown = true;
                        if (auto* w = dynamic_cast<TMsgWindow*>(TProgram::deskTop->current))
                            lines = w->viewer->lineCount();
                    } else {
                        pages.push_back(clock.seconds() * 1e3);
                    }
                    auto* w = dynamic_cast<TMsgWindow*>(TProgram::deskTop->current);
                    // PgDn is posted while lines remain below the window. With 100 lines and a
                    // 23-row viewer scrolled to delta.y 77, 77 + 23 is not below 100, so Esc
                    // closes the window.
                    if (w && w->viewer->delta.y + w->viewer->size.y < w->viewer->lineCount()) {
                        drv.postKey(kbPgDn);
                    } else {
                        drv.postKey(kbEsc);
                    }
                    clock = bench::Stopwatch();
                };
                int result = 0;
                showMessage("Newsgroup: comp.bench", path, entry, 1, 1, result);
                // The callback refers to this repeat's locals, so it is cleared as soon as the
                // window returns.
                d.onEmpty = nullptr;
            }
            std::sort(opens.begin(), opens.end());
            std::sort(pages.begin(), pages.end());
            // The medians are the elements at size/2 of the sorted times. A text that fits on one
            // screen records no PgDn, and prints 0.
            std::printf("    %-38s %-8s %6.3f ms %7d %9.3f ms\n", name.c_str(),
                        decoded ? "decoded" : "stored", opens[opens.size() / 2], lines,
                        pages.empty() ? 0.0 : pages[pages.size() / 2]);
        }
    }
    TMsgViewer::showDecoded = true;
}

} // namespace

// Any argument beyond the common options prints the usage and exits with 2. A failed preparation
// exits with 1.
int main(int argc, char** argv) {
    bench::CommonOptions options = bench::parseCommonOptions(argc, argv);
    if (!options.rest.empty()) {
        std::fprintf(stderr, "usage: bench_msglist [--scratch DIR] [--quick]\n");
        return 2;
    }
    // The quick run uses a tenth of the messages, which affects every figure per message.
    const long count = options.quick ? 10000 : 100000;
    std::printf("bench_msglist on %s\n", bench::machineLine().c_str());
    bench::ScratchDir scratch(options.scratchParent, "kelvara-bench-msglist");
    Area area;
    if (!prepare(scratch, count, area)) return 1;
    std::printf("The reader opens it (readArea) in a headless application; each key press is "
                "timed from the key to the next flushed screen.\n");
    // First, while the program holds only the area list, as at the area chooser.
    const Openings openings = openTenTimes(area);
    // The 80x25 run's show time is the one added to the load time in the opening verdict. The
    // 160x60 run is only reported.
    const double showSeconds = run(area, 80, 25, options.quick ? 50 : 300);
    run(area, 160, 60, options.quick ? 50 : 300);
    printOpenings(area, openings, showSeconds * 1e3);
    // 200 opens per form and view, or 20 in a quick run.
    runMessages(scratch, options.quick ? 20 : 200);
    return 0;
}
