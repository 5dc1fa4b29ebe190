// Helpers shared by the benchmark programs: a scratch directory that cleans itself up, a
// stopwatch, the process's memory use, and running the program itself as a measured child.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// A new directory under 'parent' (default /tmp), removed with everything in it on destruction.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& parent = {}, const char* stem = "kelvara-bench");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

class Stopwatch {
  public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

// The processor time of the calling thread (user and system), which other work on a busy
// machine does not add to, unlike the wall-clock time.
class CpuStopwatch {
  public:
    CpuStopwatch() : start_(now()) {}
    double seconds() const { return now() - start_; }
    static double now();

  private:
    double start_;
};

// The processor time (user and system) of the children waited for so far.
double childrenCpuSeconds();

// The resident set now (VmRSS) and its peak so far (ru_maxrss), in KiB.
long currentRssKb();
long peakRssKb();

uint64_t fileSize(const std::string& path);

// The path of the running program, to start it again as a child.
std::string selfPath();

// Runs the program with 'argv' (argv[0] is the program), its standard output into a string.
// Its exit status, or -1 when it could not be started.
int runCapturing(const std::vector<std::string>& argv, std::string& output,
                 const std::vector<std::string>* env = nullptr);

// The process's environment with the locale set to C, so that grep runs as fast as it goes.
std::vector<std::string> cLocaleEnvironment();

// The options after the program name that the benchmark programs share: "--scratch DIR" (where
// the scratch directory is made) and "--quick" (small sizes, for a first try). Unknown options
// stay in 'rest'.
struct CommonOptions {
    std::string scratchParent;
    bool quick = false;
    std::vector<std::string> rest;
};
CommonOptions parseCommonOptions(int argc, char** argv);

// "12.3 MB" style texts.
std::string megabytes(uint64_t bytes);
std::string withThousands(uint64_t n);

// The machine line of a report: processor model, cores, memory, date, load average (other
// work on the machine shows in the numbers).
std::string machineLine();

// Base64 of the bytes in lines of 76 characters, as a MIME part carries them.
std::string base64(std::string_view in);

} // namespace bench
