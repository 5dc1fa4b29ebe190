// The operations of the subsystems that are not built yet. The dispatcher calls them already;
// each does nothing (and reports no packet, no state) until its subsystem arrives.
#pragma once

class TReaderApp;

int newPacket(TReaderApp& app); // 0 when a packet was unpacked and indexed
void releaseKillLists();
bool loadPacketState(TReaderApp& app); // true when an area list was obtained
void savePacketState(TReaderApp& app);
void runReadingSession(TReaderApp& app);
void freeAreaList();
void readStored(TReaderApp& app);
void restoreIndexes(TReaderApp& app);
void sendMail(TReaderApp& app);
void reviewReplies(TReaderApp& app);
void viewFile(TReaderApp& app);
