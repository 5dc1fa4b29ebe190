// The calls a SyncLog writes down, caught by defining the C library's functions in the test
// program itself; each hands on to the library's own.
#include "tests/support/FaultInjection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards active; the hooks, the constructor, the destructor and calls() all take it, so a call on
// another thread never reads the vector while it is being made or deleted.
std::mutex logLock;
// Null while no SyncLog lives; the calls are then passed on but not written down.
std::vector<std::string>* active = nullptr;

// RTLD_NEXT finds the next definition after this program's own, the C library's, so the hooks
// below do not call themselves.
template <class F> F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void record(const std::string& call) {
    std::lock_guard<std::mutex> hold(logLock);
    if (active) active->push_back(call);
}

// readlink does not end the text with a null byte, so its count n gives the length; the result is
// "?" when the link cannot be read.
std::string pathOf(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n < 0 ? "?" : std::string(target, static_cast<size_t>(n));
}

} // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    // A failed fstat is logged as a file.
    const bool dir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    record(std::string(dir ? "fsync directory " : "fsync file ") + pathOf(fd));
    return real<int (*)(int)>("fsync")(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    record(std::string("rename ") + from + " -> " + to);
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to,
                         unsigned flags) noexcept {
    // Only the names are logged, not the directory descriptors, so a relative name appears as it
    // was given.
    record(std::string("rename ") + from + " -> " + to);
    return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
        fromDir, from, toDir, to, flags);
}

namespace faultinjection {

SyncLog::SyncLog() {
    std::lock_guard<std::mutex> hold(logLock);
    active = new std::vector<std::string>;
}

SyncLog::~SyncLog() {
    std::lock_guard<std::mutex> hold(logLock);
    delete active;
    active = nullptr;
}

std::vector<std::string> SyncLog::calls() const {
    std::lock_guard<std::mutex> hold(logLock);
    return active ? *active : std::vector<std::string>{};
}

} // namespace faultinjection
