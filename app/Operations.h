// The dispatcher's operations on the application: each hands the application's reading
// position and area list to the folder that does the work, or joins two sibling folders.
#pragma once

class TReaderApp;

int newPacket(TReaderApp& app); // 0 when a packet was unpacked and indexed
void sendMail(TReaderApp& app);
void reviewReplies(TReaderApp& app);
void viewFile(TReaderApp& app);
// Read News (over the global area list) and Read Stored: the reading session.
void runReadingSession(TReaderApp& app);
void readStored(TReaderApp& app);
