// Messages kelvara-sync owes the user (the answers to orders such as GROUPS or HELP): kept in the
// sync state directory until a fetch has put them into a packet, in an area of their own
// (pendingMailArea). The file holds them as a mail area does, each behind a 4-byte length (most
// significant byte first), and is only ever rewritten whole.
#pragma once

#include <string>
#include <vector>

std::string pendingMailPath(const std::string& stateDir);

// The packet area that brings them.
inline constexpr const char* pendingMailArea = "kelvara-sync";

// The messages waiting; none when there is no file. A damaged tail is left out.
std::vector<std::string> readPendingMail(const std::string& stateDir);

// Adds a message to those waiting. False with 'error' set; the file is then as it was.
bool addPendingMail(const std::string& stateDir, const std::string& message, std::string& error);

// Once a packet holding them is in place.
void clearPendingMail(const std::string& stateDir);
