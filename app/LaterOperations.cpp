/*
 * Adapters that hand the application's reading position, kept as areaIndex and msgIndex, or its
 * TApplication base to the subsystem functions of the same names.
 */
#include "LaterOperations.h"

#include "NewPacket.h"
#include "ReaderApp.h"
#include "ReadingSession.h"
#include "ViewFile.h"

int newPacket(TReaderApp& app) {
    return newPacket(app, app.areaIndex, app.msgIndex, loadKillLists);
}

void viewFile(TReaderApp& app) {
    viewFile(static_cast<TApplication&>(app));
}

// Does nothing while the global areaList is null.
void runReadingSession(TReaderApp& app) {
    if (areaList) runReadingSession(TReadingPosition{app.areaIndex, app.msgIndex}, *areaList);
}

void readStored(TReaderApp& app) {
    readStored(TReadingPosition{app.areaIndex, app.msgIndex});
}
