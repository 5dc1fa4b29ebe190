/*
 * Builds and runs the application object. The constructor makes the screen parts, puts the packet
 * name view on the menu bar's row, creates the spare menu bar and loads the setup. getEvent
 * filters mouse buttons and serves cmHelp before handleEvent sees it. The destructor saves the
 * setup and frees the views the application created.
 */
#include "app/ReaderApp.h"

#include "frame/Commands.h"
#include "frame/MenuBars.h"
#include "frame/PacketNameView.h"
#include "frame/ReaderPalette.h"
#include "frame/StoreConnection.h"
#include "replies/ReplyPacket.h"
#include "store/AreaList.h"
#include "store/MessageOrder.h"
#include "store/SetupRecord.h"
#include "ui/DeskTop.h"
#include "ui/HelpFile.h"
#include "ui/HelpWindow.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/StatusLine.h"
#include "ui/platform/Screen.h"

TReaderApp::TReaderApp() : TProgInit(&initStatusLine, &initMenuBar, &initDeskTop) {
    setMessageBoxHelpCtx(hcMessageBox);
    TRect r = static_cast<TView*>(menuBar)->getBounds();
    // Takes the bar's last 14 columns; with an 80-column bar, r.b.x is 80 and the view covers
    // columns 66 to 80. The grow flags keep it at the right edge when the screen is resized.
    packetNameView = new TPacketNameView(TRect(r.b.x - 14, r.a.y, r.b.x, r.a.y + 1));
    packetNameView->growMode = gfGrowLoX | gfGrowHiX;
    insert(packetNameView);
    theApp = this;
    connectStoreReporter();
    helpCtx = hcMainScreen;
    spareMenuBar = new TMenuBar(r, new TMenu());
    bool haveSetup = loadSetup(*this);
    // These are set after loadSetup, so the run always starts with no area list and at position
    // zero.
    areaList = nullptr;
    repliesChanged = false;
    areaIndex = 0;
    msgIndex = 0;
    if (!haveSetup) {
        messageBox("No setup file found. Please enter your setup in the following dialog (See "
                   "setup menu, for more options)",
                   mfInformation | mfOKButton);
        // The command is only queued, so the Directories dialog opens once run() starts fetching
        // events, after the constructor has returned.
        TEvent e = TEvent::command(cmDirectories);
        putEvent(e);
    }
    sortKey = 2;
}

TReaderApp::~TReaderApp() {
    saveSetup(*this);
    // The spare bar may be the one on the screen when the program ends in a reading session.
    if (spareMenuBar && !spareMenuBar->owner) delete spareMenuBar;
    spareMenuBar = nullptr;
    delete packetNameView;
    packetNameView = nullptr;
    theApp = nullptr;
}

void TReaderApp::getEvent(TEvent& event) {
    TApplication::getEvent(event);
    // Only the left button counts; right and two-button clicks do nothing anywhere.
    if (event.what == evMouseDown && event.mouse.buttons != mbLeftButton) event.what = evNothing;
    // helpOpen_ keeps a cmHelp that arrives while the help window's modal loop is fetching events
    // from opening a second window inside the first.
    if (event.what == evCommand && event.message.command == cmHelp && !helpOpen_) {
        helpOpen_ = true;
        auto* file = new THelpFile();
        if (!file->open(helpPath)) {
            delete file;
            messageBox("Could not open help file", mfError | mfOKButton);
        } else {
            // The window owns the help file from here on.
            TView* w = validView(new THelpWindow(file, getHelpCtx()));
            if (w) {
                execView(w);
                delete w;
            }
            // The event is cleared only when the help window was shown. If the file could not be
            // opened, cmHelp goes on to handleEvent.
            clearEvent(event);
        }
        helpOpen_ = false;
    }
}

TPalette& TReaderApp::getPalette() const {
    return readerPalette(appPalette);
}

void TReaderApp::idle() {
    TApplication::idle();
}

void TReaderApp::outOfMemory() {
    messageBox("Not enough memory for this operation", mfError | mfOKButton);
}
