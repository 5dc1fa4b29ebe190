// The command dispatcher: menu commands and hot keys become the program's operations.
#include "app/Operations.h"
#include "app/PacketStateCommands.h"
#include "app/ReaderApp.h"
#include "frame/Commands.h"
#include "frame/SetupDialogs.h"
#include "frame/StatusWindows.h"
#include "programs/DosShell.h"
#include "reading/KillLists.h"
#include "reading/ReadingSession.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/Keys.h"
#include "ui/MsgBox.h"

namespace {
// Read News only runs when loadPacketState found an area list. The reading position is saved back
// afterwards and the list is freed before the next command.
void readNews(TReaderApp& app) {
    readMode = 0;
    if (loadPacketState(app)) {
        runReadingSession(app);
        savePacketState(app);
        freeAreaList();
    } else {
        messageBox("No mail to read, select new packet from file menu", mfInformation | mfOKButton);
    }
}

void about(TReaderApp& app) {
    // When validView yields null nothing is shown. Otherwise the box runs modally and is deleted
    // here once that run ends.
    TView* box = app.validView(makeAboutBox());
    if (!box) return;
    box->helpCtx = hcAboutBox;
    TProgram::deskTop->execView(box);
    delete box;
}
} // namespace

void TReaderApp::handleEvent(TEvent& event) {
    // The base class goes first, so the menu bar, status line and views see the event before the
    // dispatcher does.
    TApplication::handleEvent(event);
    // An Esc that no view took ends the program, also while the spare menu bar is in place.
    if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
        TEvent quit = TEvent::command(cmQuit);
        putEvent(quit);
        return;
    }
    if (event.what != evCommand) return;
    switch (event.message.command) {
    case cmNewPacket:
        // Reading starts only when newPacket returns 0 and the user answers Yes. On a failure or a
        // No, the kill lists are released instead.
        if (newPacket(*this) == 0 &&
            messageBox("Read mail now?", mfConfirmation | mfYesButton | mfNoButton) == cmYes) {
            readNews(*this);
        } else {
            releaseKillLists();
        }
        break;
    case cmReadNews:
        readNews(*this);
        break;
    case cmDosShell:
        dosShell(*this);
        break;
    case cmAbout:
        about(*this);
        break;
    case cmViewFile:
        viewFile(*this);
        break;
    case cmReadStored:
        readStored(*this);
        break;
    case cmRestoreIndexes:
        restoreIndexes(*this);
        break;
    case cmSendMail:
        sendMail(*this);
        break;
    case cmReviewReplies:
        reviewReplies(*this);
        break;
    case cmDirectories:
        editDirectories(*this);
        break;
    case cmMessageOptions:
        editMessageOptions(*this);
        break;
    case cmColors:
        editColours(*this);
        break;
    // Commands not listed here return uncleared, so they stay for any other handler.
    default:
        return;
    }
    clearEvent(event);
}
