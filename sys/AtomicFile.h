// Rewriting a whole file so that a failure half way never leaves it half written: the new
// content goes to a new file in the same directory, synced, which is then renamed over the old
// one, and the directory is synced, so that once it returns the new content survives a power cut.
#pragma once

#include <string>
#include <string_view>

enum class WriteResult {
    ok,
    createFailed, // the new file could not be created (errno tells why)
    writeFailed,  // writing, flushing or renaming failed (errno tells why); the old file is intact
};

WriteResult writeFileAtomically(const std::string& path, std::string_view data);
