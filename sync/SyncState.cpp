/*
 * Works out where the state of a setup lives, and takes the state lock and the .newsrc lock
 * through one helper. The helper tries once, and if the lock is busy it says so and waits up to
 * five seconds. Every failure is reported through Progress, so callers just stop on false.
 */
#include "sync/SyncState.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// "/home/u/.config/kelvara/sync.conf" gives "/home/u/.config/kelvara/", and a bare "sync.conf"
// gives "".
std::string stateDirectory(const std::string& configPath) {
    size_t slash = configPath.rfind('/');
    return slash == std::string::npos ? "" : configPath.substr(0, slash + 1);
}

std::string newsrcPath(const SyncConfig& config, const std::string& stateDir) {
    return config.news.newsrc.empty() ? stateDir + "newsrc" : config.news.newsrc;
}

namespace {

bool takeLock(DirectoryLock& lock, const std::string& dir, const std::string& name,
              const std::string& what, Progress& progress) {
    constexpr int waitMs = 5000;
    DirectoryLockResult r = lock.acquire(dir, name);
    if (r == DirectoryLockResult::busy) {
        progress.note("another kelvara-sync is busy with " + what + "; waiting up to " +
                      std::to_string(waitMs / 1000) + " s");
        r = lock.acquireWaiting(dir, name, waitMs);
    }
    switch (r) {
    case DirectoryLockResult::held:
        return true;
    case DirectoryLockResult::busy:
        // Names the holding process when the lock can tell it, and leaves the number out when
        // holder() is 0.
        progress.fault(
            "another kelvara-sync" +
            (lock.holder() ? " (process " + std::to_string(lock.holder()) + ")" : std::string()) +
            " is busy with " + what + "; try again when it has finished");
        return false;
    case DirectoryLockResult::unavailable:
        break;
    }
    // In the unavailable case the text comes from errno as the lock calls left it.
    progress.fault("cannot lock " + lock.path() + ": " + std::strerror(errno));
    return false;
}

} // namespace

std::string resolvedPath(const std::string& path) {
    char buf[PATH_MAX];
    // realpath fails on a path that does not exist yet, and then the path is used as given.
    return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

bool lockNewsrc(DirectoryLock& lock, const std::string& newsrcFile, Progress& progress) {
    size_t slash = newsrcFile.rfind('/');
    std::string dir = slash == std::string::npos ? "" : newsrcFile.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? newsrcFile : newsrcFile.substr(slash + 1);
    // "/x/.newsrc" is locked through "/x/.newsrc.kelvara-sync.lock". The lock is named after the
    // file, so two setups sharing one .newsrc contend for the same lock.
    return takeLock(lock, dir, name + ".kelvara-sync.lock", newsrcFile, progress);
}

bool lockState(DirectoryLock& lock, const std::string& stateDir, Progress& progress) {
    // An empty state directory is the current one, and messages show it as "./".
    return takeLock(lock, stateDir, "sync.lock", stateDir.empty() ? "./" : stateDir, progress);
}
