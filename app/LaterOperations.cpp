#include "LaterOperations.h"

#include "ReaderApp.h"
#include "ReadingSession.h"

void runReadingSession(TReaderApp& app) {
    if (areaList) runReadingSession(TReadingPosition{app.areaIndex, app.msgIndex}, *areaList);
}

void readStored(TReaderApp& app) {
    readStored(TReadingPosition{app.areaIndex, app.msgIndex});
}
