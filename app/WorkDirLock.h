// The work directory held by this program alone while it runs, so that a second program on the
// same setup cannot replace the packet or the packet state under it.
#pragma once

// The lock file in the work directory.
inline constexpr const char* workLockName = "KELVARA.LCK";

// Takes the lock on the work directory of the setup (giving up the one on a directory used
// before). False after telling the user which process holds it; the program must then end
// without changing anything. A work directory that does not exist yet is not locked.
bool claimWorkDirectory();
