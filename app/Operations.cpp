/*
 * Forwards each dispatcher operation to the subsystem overload of the same name. Every call builds
 * a fresh TReadingPosition from areaIndex and msgIndex, and newPacket also hands over
 * loadKillLists. runReadingSession does nothing while the global areaList is null.
 */
#include "app/Operations.h"
#include "reading/KillLists.h"

#include "app/ReaderApp.h"
#include "app/SendMail.h"
#include "exchange/NewPacket.h"
#include "reading/KillLists.h"
#include "reading/ReadingSession.h"
#include "reading/ReviewReplies.h"
#include "reading/ViewFile.h"
#include "store/AreaList.h"

int newPacket(TReaderApp& app) {
    return newPacket(app, app.areaIndex, app.msgIndex, loadKillLists);
}

void viewFile(TReaderApp& app) {
    viewFile(static_cast<TApplication&>(app));
}

void runReadingSession(TReaderApp& app) {
    if (areaList) runReadingSession(TReadingPosition{app.areaIndex, app.msgIndex}, *areaList);
}

void readStored(TReaderApp& app) {
    readStored(TReadingPosition{app.areaIndex, app.msgIndex});
}

void sendMail(TReaderApp& app) {
    sendMail(static_cast<TApplication&>(app));
}

// Unlike sendMail, this passes the whole application together with the reading position.
void reviewReplies(TReaderApp& app) {
    reviewReplies(app, TReadingPosition{app.areaIndex, app.msgIndex});
}
