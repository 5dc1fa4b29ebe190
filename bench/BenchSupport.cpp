/*
 * Implements the benchmark helpers: a scratch directory made with mkdtemp and removed recursively
 * on destruction, clocks for this thread's and waited-for children's processor time, memory
 * readings from /proc/self/status and getrusage, a child runner that captures standard output
 * through a temporary file, option parsing, and text formatting for reports. The functions share
 * no state. runCapturing relies on runChild. childrenCpuSeconds grows only as children are waited
 * for, so callers read it before and after a run and subtract.
 */
#include "bench/BenchSupport.h"

#include "sys/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace bench {

ScratchDir::ScratchDir(const std::string& parent, const char* stem) {
    // An empty parent falls back to /tmp; errors from create_directories are ignored because
    // mkdtemp below fails on any directory that cannot be used, and the process then exits.
    std::string base = parent.empty() ? "/tmp" : parent;
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    // mkdtemp replaces the six trailing X characters in place, so after the call pattern holds the
    // path of the directory it made.
    std::string pattern = base + "/" + stem + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::cerr << "cannot make a scratch directory in " << base << ": " << std::strerror(errno)
                  << "\n";
        // Without scratch space a benchmark cannot go on, so the whole process exits with status 1
        // instead of throwing.
        std::exit(1);
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

double CpuStopwatch::now() {
    timespec t{};
    // This thread's processor time only, so children and other threads add nothing; e.g. 2 s and
    // 500000000 ns give 2.5.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double childrenCpuSeconds() {
    rusage usage{};
    // RUSAGE_CHILDREN counts only terminated children that have been waited for, so a child still
    // running adds nothing yet.
    getrusage(RUSAGE_CHILDREN, &usage);
    auto sec = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return sec(usage.ru_utime) + sec(usage.ru_stime);
}

namespace {
// Returns the number after the first line that starts with name, e.g. "VmRSS:    12345 kB" gives
// 12345 (strtol skips the spaces and stops at "kB"); -1 when no line matches or the file cannot be
// read.
long statusField(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, n, name) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}
} // namespace

long currentRssKb() {
    return statusField("VmRSS:");
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in KiB, the same unit as VmRSS, so a peak minus an earlier current
    // reading gives growth in KiB.
    return usage.ru_maxrss;
}

uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // A missing or unreadable file reports 0 instead of an error.
    return ec ? 0 : static_cast<uint64_t>(size);
}

std::string selfPath() {
    std::error_code ec;
    // An empty string means the link could not be read.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

int runCapturing(const std::vector<std::string>& argv, std::string& output,
                 const std::vector<std::string>* env) {
    output.clear();
    // The child writes into an anonymous temporary file, not a pipe, so it can write any amount
    // without the parent reading at the same time; the file is read back only after runChild
    // returns.
    std::FILE* out = std::tmpfile();
    if (!out) return -1;
    ChildRequest request;
    request.argv = argv;
    request.env = env;
    request.stdoutFd = fileno(out);
    int status = runChild(request);
    // The child's writes moved the shared file offset to the end, so the stream must go back to
    // the start before reading.
    std::rewind(out);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0)
        output.append(buf, n);
    std::fclose(out);
    // The status is runChild's, unchanged; output holds whatever was captured, also when the
    // status is an error.
    return status;
}

CommonOptions parseCommonOptions(int argc, char** argv) {
    CommonOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A trailing --scratch with no value falls through to rest, where the caller treats it as
        // unknown.
        if (a == "--scratch" && i + 1 < argc)
            o.scratchParent = argv[++i];
        else if (a == "--quick")
            o.quick = true;
        else
            o.rest.push_back(a);
    }
    return o;
}

std::string megabytes(uint64_t bytes) {
    char text[32];
    // Decimal megabytes: 12345678 bytes print as "12.3 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string withThousands(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that begins a group of three counted from the right:
        // 1234567 has 7 digits, so commas fall before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string machineLine() {
    std::string model = "unknown processor";
    std::ifstream cpu("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpu, line))
        if (line.compare(0, 10, "model name") == 0) {
            size_t colon = line.find(':');
            if (colon != std::string::npos) model = line.substr(colon + 2);
            break;
        }
    // Pages times page size gives the total memory, divided by 2^30 for GiB below.
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    char date[32];
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
    double load[3] = {0, 0, 0};
    // If getloadavg fails the load average stays 0.
    getloadavg(load, 3);
    char text[256];
    std::snprintf(text, sizeof text, "%s, %u cores, %.0f GiB, %s, load average %.2f", model.c_str(),
                  std::thread::hardware_concurrency(),
                  static_cast<double>(pages) * static_cast<double>(pageSize) / (1 << 30), date,
                  load[0]);
    return text;
}

std::vector<std::string> cLocaleEnvironment() {
    std::vector<std::string> env;
    // Drops every LC_*, LANG and LANGUAGE entry, then appends LC_ALL=C, so no inherited locale
    // setting reaches the child.
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("LC_", 0) == 0 || v.rfind("LANG=", 0) == 0 || v.rfind("LANGUAGE=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("LC_ALL=C");
    return env;
}

std::string base64(std::string_view in) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t col = 0;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Three bytes form a 24-bit value read as four 6-bit digits; missing bytes count as zero
        // and their digits become '=' padding, e.g. the single byte 77 gives 0x4D0000, digits 19
        // and 16, so "TQ==".
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(in[i])) << 16;
        if (i + 1 < in.size()) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[i + 1])) << 8;
        if (i + 2 < in.size()) v |= static_cast<uint8_t>(in[i + 2]);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < in.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? digits[v & 63] : '=';
        // Every 19 groups of four digits make a line of 76 characters.
        if ((col += 4) == 76) {
            out += '\n';
            col = 0;
        }
    }
    return out + "\n";
}

} // namespace bench
