/*
 * Holds the lock on the work directory in a file-scope DirectoryLock, so the lock outlives the
 * call that takes it. claimWorkDirectory counts every result except busy as success. On busy it
 * names the holding process when its id is known.
 */
#include "app/WorkDirLock.h"

#include "store/SetupRecord.h"
#include "sys/DirectoryLock.h"
#include "ui/MsgBox.h"

#include <cstring>

namespace {
DirectoryLock workLock;
} // namespace

bool claimWorkDirectory() {
    // The field is a fixed char array, so strnlen bounds the copy even when the array has no
    // terminator.
    const std::string dir(setup.paths.workDir,
                          strnlen(setup.paths.workDir, sizeof setup.paths.workDir));
    if (workLock.acquire(dir, workLockName) != DirectoryLockResult::busy) return true;
    // An empty path is shown as "." in the message.
    const std::string shown = dir.empty() ? std::string(".") : dir;
    if (workLock.holder() > 0)
        messageBox(mfError | mfOKButton,
                   "The work directory %s\nis in use by Kelvara process %d\nThis one ends",
                   shown.c_str(), static_cast<int>(workLock.holder()));
    else
        messageBox(mfError | mfOKButton,
                   "The work directory %s\nis in use by another Kelvara\nThis one ends",
                   shown.c_str());
    return false;
}
