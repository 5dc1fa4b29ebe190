#include "LaterOperations.h"

#include "ReaderApp.h"

int newPacket(TReaderApp&) { return 1; }
void releaseKillLists() {}
bool loadPacketState(TReaderApp&) { return false; }
void savePacketState(TReaderApp&) {}
void runReadingSession(TReaderApp&) {}
void freeAreaList() { areaList = nullptr; }
void readStored(TReaderApp&) {}
void restoreIndexes(TReaderApp&) {}
void sendMail(TReaderApp&) {}
void reviewReplies(TReaderApp&) {}
void viewFile(TReaderApp&) {}
