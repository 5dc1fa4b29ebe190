/*
 * Moves the reading position and packet name between the application and the packet state in the
 * setup's work directory. currentState takes a snapshot of areaIndex, msgIndex and the shown name
 * into a TPacketState; the store calls then work on that record. takeState copies the record back
 * and replaces the shown name only when a different, non-empty name arrives.
 */
#include "app/PacketStateCommands.h"

#include "app/ReaderApp.h"
#include "frame/PacketNameView.h"
#include "frame/StatusWindows.h"
#include "store/SetupRecord.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/platform/Screen.h"

namespace {
TPacketState currentState(const TReaderApp& app) {
    return TPacketState{app.areaIndex, app.msgIndex,
                        packetNameView ? packetNameView->getText() : std::string()};
}

void takeState(TReaderApp& app, const TPacketState& state) {
    app.areaIndex = state.areaIndex;
    app.msgIndex = state.msgIndex;
    if (packetNameView && !state.packetName.empty() &&
        state.packetName != packetNameView->getText())
        packetNameView->setText(state.packetName);
}
} // namespace

bool loadPacketState(TReaderApp& app) {
    TPacketState state = currentState(app);
    const bool loaded = loadPacketState(setup.paths.workDir, state);
    takeState(app, state);
    return loaded;
}

void savePacketState(TReaderApp& app) {
    savePacketState(setup.paths.workDir, currentState(app));
}

void restoreIndexes(TReaderApp& app) {
    freeAreaList();
    // The indexing window is inserted and the screen flushed before the long rebuild, so it is
    // visible while the rebuild runs.
    auto* window = static_cast<TDialog*>(app.validView(makeIndexingWindow()));
    if (window) {
        TProgram::deskTop->insert(window);
        TScreen::flush();
        TPacketState state = currentState(app);
        restoreIndexes(setup.paths.workDir, setup.paths.downloadDir, state);
        takeState(app, state);
        window->close();
    }
    // Whatever the rebuild left in the state, the position goes back to the first area and
    // message, even when no window could be made.
    app.areaIndex = 0;
    app.msgIndex = 0;
}
