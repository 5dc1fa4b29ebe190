// The packet kelvara-sync may still add to. Each fetch records the packet it wrote in the download
// directory; New Packet forgets the record when it takes that packet, so a packet once opened is
// never changed under the reader. Both hold the download lock while they look at the record.
#pragma once

#include <string>

// The lock on the download directory: kelvara-sync while it adds to a waiting packet, Kelvara
// while it chooses, unpacks and decides about one. Kelvara waits this long for a fetch.
constexpr const char* downloadLockName = ".kelvara-download.lock";
constexpr int downloadLockWaitMs = 5000;
// The record: the packet's name, then its device, inode, size and time of change.
constexpr const char* waitingPacketRecordName = ".kelvara-waiting-packet";

// The name of the packet in 'downloadDir' that a fetch may add to: the one recorded, when the
// file of that name is still the very file written then. Empty when there is none.
std::string waitingPacket(const std::string& downloadDir);
// Records 'name' (a file in 'downloadDir') as the packet a fetch may add to. False with errno set.
bool recordWaitingPacket(const std::string& downloadDir, const std::string& name);
// Forgets the record when it names the file 'packetPath' (the packet New Packet takes). False
// with errno set when the record could not be removed.
bool forgetWaitingPacket(const std::string& downloadDir, const std::string& packetPath);
