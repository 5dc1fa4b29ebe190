// The setup file and the setup dialogs on the application: its palette in use, its reading
// position, the global setup record and the setup path beside the program.
#include "ReaderApp.h"
#include "SetupDialogs.h"
#include "SetupRecord.h"

SetupStore setupStoreOf(TReaderApp& app) {
    return SetupStore{setupPath, setup, app.getPalette(), app.areaIndex, app.msgIndex};
}

bool loadSetup(TReaderApp& app) {
    return loadSetup(setupStoreOf(app));
}

void setDefaults(TReaderApp& app) {
    setDefaults(setupStoreOf(app));
}

bool saveSetup(TReaderApp& app) {
    return saveSetup(setupStoreOf(app));
}

void editDirectories(TReaderApp& app) {
    editDirectories(app, setupStoreOf(app));
}

void editMessageOptions(TReaderApp& app) {
    editMessageOptions(app, setupStoreOf(app));
}

void editColours(TReaderApp& app) {
    editColours(app, setupStoreOf(app));
}
