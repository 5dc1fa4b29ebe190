// The setup file and the setup dialogs on the application: its palette in use, its reading
// position, the global setup record and the setup path chosen at start.
#include "app/ReaderApp.h"
#include "frame/SetupDialogs.h"
#include "store/SetupRecord.h"
#include "ui/DeskTop.h"

SetupStore setupStoreOf(TReaderApp& app) {
    return SetupStore{setupPath, setup, app.getPalette(), app.areaIndex, app.msgIndex};
}

bool loadSetup(TReaderApp& app) {
    if (!loadSetup(setupStoreOf(app))) return false;
    // Everything on the screen is drawn again in the loaded colours.
    if (TProgram::deskTop) {
        TProgram::deskTop->hide();
        TProgram::deskTop->show();
    }
    return true;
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
