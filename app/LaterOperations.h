// The operations of the subsystems that are not built yet. The dispatcher calls them already;
// each does nothing (and reports no packet, no state) until its subsystem arrives.
#pragma once

class TReaderApp;

int newPacket(TReaderApp& app); // 0 when a packet was unpacked and indexed
void loadKillLists();    // the subject and author kill lists, for the indexer's kill test
void releaseKillLists();
void sendMail(TReaderApp& app);
void reviewReplies(TReaderApp& app);
void viewFile(TReaderApp& app);

// Read News (over the global area list) and Read Stored: the reading session of reading/.
void runReadingSession(TReaderApp& app);
void readStored(TReaderApp& app);
