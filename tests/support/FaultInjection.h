// Fault injection for tests of code that rewrites files: makes writes fail part way, as a full
// disk or a quota does, so that a test can check the failure is reported and no file is harmed.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace faultinjection {

// While it lives, no file of this process grows past 'bytes': a write that would cross the limit
// writes up to it and the next one fails with EFBIG. SIGXFSZ is ignored meanwhile, so that the
// process is not killed. Both are put back when it goes, also when a test assertion returns.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0 || ::sigaction(SIGXFSZ, &ignore, &oldAction_)) {
            ADD_FAILURE() << "cannot limit the file size";
            return;
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        if (!active_) {
            ::sigaction(SIGXFSZ, &oldAction_, nullptr);
            ADD_FAILURE() << "cannot limit the file size";
        }
    }
    ~FileSizeLimit() {
        if (!active_) return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    struct sigaction oldAction_ {};
    bool active_ = false;
};

// While it lives, every fsync, rename and renameat2 of this process is written down in order
// ("fsync file PATH", "fsync directory PATH", "rename FROM -> TO"), so that a test sees whether a
// rename was made to last before the code went on: a power cut may undo what was not synced.
// The calls still happen. Defined in tests/support/SyncLog.cpp, which a test program using it
// must be built with (it stands in for the C library's functions of those names).
class SyncLog {
  public:
    SyncLog();
    ~SyncLog();
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;
    std::vector<std::string> calls() const;
};

} // namespace faultinjection
