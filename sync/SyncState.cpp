#include "sync/SyncState.h"

#include <cerrno>
#include <cstring>

std::string stateDirectory(const std::string& configPath) {
    size_t slash = configPath.rfind('/');
    return slash == std::string::npos ? "" : configPath.substr(0, slash + 1);
}

std::string newsrcPath(const SyncConfig& config, const std::string& stateDir) {
    return config.news.newsrc.empty() ? stateDir + "newsrc" : config.news.newsrc;
}

bool lockState(DirectoryLock& lock, const std::string& stateDir, Progress& progress) {
    constexpr int waitMs = 5000;
    DirectoryLockResult r = lock.acquire(stateDir, "sync.lock");
    if (r == DirectoryLockResult::busy) {
        progress.note("another kelvara-sync is busy with " + (stateDir.empty() ? "./" : stateDir) +
                      "; waiting up to " + std::to_string(waitMs / 1000) + " s");
        r = lock.acquireWaiting(stateDir, "sync.lock", waitMs);
    }
    switch (r) {
    case DirectoryLockResult::held:
        return true;
    case DirectoryLockResult::busy:
        progress.fault(
            "another kelvara-sync" +
            (lock.holder() ? " (process " + std::to_string(lock.holder()) + ")" : std::string()) +
            " is busy with " + (stateDir.empty() ? "./" : stateDir) +
            "; try again when it has finished");
        return false;
    case DirectoryLockResult::unavailable:
        break;
    }
    progress.fault("cannot lock " + lock.path() + ": " + std::strerror(errno));
    return false;
}
