// The lock Kelvara and kelvara-sync take on the upload directory: Kelvara while it packs the reply
// archive, kelvara-sync while it reads or moves one, so that neither sees the other's work half
// done. The second program waits this long before it says the other one is busy.
#pragma once

constexpr const char* uploadLockName = ".kelvara-upload.lock";
constexpr int uploadLockWaitMs = 5000;
