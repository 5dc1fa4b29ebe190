// bench_search: Find by a text key over the big area of the bench packet (100,000 messages of
// the sample's mailing list, mbox kind): the search of every message's body and subject against
// `grep -c -i` of the same word over the same message file, in the same run. The search must
// take at most grep's time for every key, its memory must stay flat (the file is read through one
// read-ahead buffer), and the busy indicator must be stepped often enough to move at its full rate.
// Then the same messages with every body quoted-printable, base64, or a multipart/alternative
// with an HTML twin (searched in their decoded text), side by side with the plain ones: each key
// at most three times its plain time.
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

// The text as HTML: a paragraph for each line, the special characters as references.
std::string htmlTwin(std::string_view text) {
    std::string out = "<html><body>\n";
    size_t at = 0;
    while (at < text.size()) {
        const size_t eol = std::min(text.find('\n', at), text.size());
        out += "<p>";
        for (char c : text.substr(at, eol - at))
            out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
        out += "</p>\n";
        at = eol + 1;
    }
    return out + "</body></html>\n";
}

// The messages of 'source' with every body quoted-printable, base64, or a multipart/alternative
// of the text quoted-printable and an HTML twin in base64, in turn.
class EncodedMessages : public bench::SampleMessages {
  public:
    using SampleMessages::SampleMessages;
    const soupgen::Message& next() {
        message_ = SampleMessages::next();
        const size_t form = count_++ % 3;
        const bool qp = form == 0;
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
        if (form == 2) {
            // The text's own Content-Type goes to its part.
            std::string type = "Content-Type: text/plain; charset=utf-8";
            std::erase_if(message_.header, [&](const std::string& line) {
                if (!named(line, "Content-Type")) return false;
                type = line;
                return true;
            });
            const std::string boundary = "=_alt_" + std::to_string(count_);
            message_.add("Content-Type", "multipart/alternative; boundary=\"" + boundary + "\"");
            const std::string html = type.find("ISO-8859-1") != std::string::npos
                                         ? "text/html; charset=ISO-8859-1"
                                         : "text/html; charset=utf-8";
            message_.body = "--" + boundary + "\n" + type +
                            "\nContent-Transfer-Encoding: quoted-printable\n\n" +
                            quotedPrintable(message_.body) + "\n--" + boundary +
                            "\nContent-Type: " + html + "\nContent-Transfer-Encoding: base64\n\n" +
                            base64(htmlTwin(message_.body)) + "--" + boundary + "--\n";
            return message_;
        }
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
        // Plain and encoded searched in turn, so that both meet the same load on a shared machine.
        constexpr int encodedRuns = runs;
        constexpr double encodedGoal = 3.0;
        std::printf("\nThe same messages, every body quoted-printable, base64, or a "
                    "multipart/alternative of quoted-printable text and a base64 HTML twin, in "
                    "turn (%s): searched in their decoded text; best of %d runs, plain and "
                    "encoded in turn.\n",
                    bench::megabytes(encBytes).c_str(), encodedRuns);
        std::printf("\n  %-22s %9s %9s | %9s %9s | %6s %5s %s\n", "text key", "plain", "encoded",
                    "plain s", "encoded s", "ratio", "goal", "verdict");
        bool encodedPass = true;
        long worstEncodedGrowth = 0;
        for (const char* key : keys) {
            Result plain, enc;
            for (int run = 0; run < encodedRuns; ++run) {
                const Result p = measure(list, msg, key, false, 1);
                const Result e = measure(encList, encMsg, key, false, 1);
                plain.search = std::min(plain.search, p.search);
                enc.search = std::min(enc.search, e.search);
                plain.matches = p.matches;
                enc.matches = e.matches;
                worstEncodedGrowth = std::max(worstEncodedGrowth, e.rssGrowthKb);
            }
            const double ratio = enc.search / plain.search;
            const bool pass = ratio <= encodedGoal && enc.matches == plain.matches;
            encodedPass = encodedPass && pass;
            std::printf("  %-22s %9s %9s | %9.3f %9.3f | %6.2f %5s %s\n",
                        (std::string("\"") + key + "\"").c_str(),
                        withThousands(static_cast<uint64_t>(plain.matches)).c_str(),
                        withThousands(static_cast<uint64_t>(enc.matches)).c_str(), plain.search,
                        enc.search, ratio, "<= 3", pass ? "PASS" : "FAIL");
        }
        std::printf("\n  Encoded within %.0fx plain for every key, the same messages found: %s\n",
                    encodedGoal, encodedPass ? "PASS" : "FAIL");
        std::printf("  Memory: the resident set grew by at most %ld KiB during a search of the "
                    "encoded file: %s (no copy of a message, nothing kept per message)\n",
                    worstEncodedGrowth, worstEncodedGrowth < 1024 ? "PASS" : "FAIL");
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
