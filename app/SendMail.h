// Send Mail (F7): a new mail message without a reading session, then the reply packet packed.
#pragma once

class TApplication;

// The reply archive is named after the current packet, so one must be known (from the packet
// name shown, or else from the saved packet state): otherwise "No previous packet found, load
// packet first".
void sendMail(TApplication& app);
