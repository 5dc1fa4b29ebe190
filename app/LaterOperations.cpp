#include "LaterOperations.h"

#include "ReaderApp.h"
#include "ReadingSession.h"

int newPacket(TReaderApp&) {
    return 1;
}
void viewFile(TReaderApp&) {}

void runReadingSession(TReaderApp& app) {
    if (areaList) runReadingSession(TReadingPosition{app.areaIndex, app.msgIndex}, *areaList);
}

void readStored(TReaderApp& app) {
    readStored(TReadingPosition{app.areaIndex, app.msgIndex});
}
