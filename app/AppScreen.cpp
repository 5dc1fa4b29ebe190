// The program's menu bar, status line and desktop.
#include "app/ReaderApp.h"
#include "frame/Commands.h"
#include "frame/HintStatusLine.h"
#include "frame/ReaderDeskTop.h"
#include "ui/DeskTop.h"
#include "ui/Keys.h"
#include "ui/Menu.h"

namespace {
// Each call allocates a fresh item, so every definition that uses it gets its own F1 entry.
TStatusItem& helpItem() {
    return *new TStatusItem("~F1~ Help", kbF1, cmHelp);
}

// The three pick-list entries have no hot key (kbNoKey); F1 is the only one of the four with a
// key.
TStatusItem& pickItems() {
    return helpItem() + *new TStatusItem("~A~dd", kbNoKey, cmPickAdd) +
           *new TStatusItem("~E~dit", kbNoKey, cmPickEdit) +
           *new TStatusItem("~D~elete", kbNoKey, cmPickDelete);
}

// A definition for help contexts min through max whose only item is F1 help.
TStatusDef& withHelp(uint16_t min, uint16_t max) {
    return *new TStatusDef(min, max) + helpItem();
}
// The same range, with F1 help followed by Add, Edit and Delete.
TStatusDef& withPick(uint16_t min, uint16_t max) {
    return *new TStatusDef(min, max) + pickItems();
}
} // namespace

TStatusLine* TReaderApp::initStatusLine(TRect r) {
    // Moves the top edge to the bottom row, so the line takes only the last row of the screen.
    r.a.y = r.b.y - 1;
    // The first definition whose range holds the help context is shown.
    TStatusDef& defs =
        *new TStatusDef(0, 999) + *new TStatusDef(1000, 1000) +
        *new TStatusItem(nullptr, kbF10, cmMenu) + *new TStatusItem(nullptr, kbAltF3, cmClose) +
        *new TStatusItem("~F3~ New Packet", kbF3, cmNewPacket) +
        *new TStatusItem("~F4~ Read Mail", kbF4, cmReadNews) +
        *new TStatusItem("~F6~ Read Stored", kbF6, cmReadStored) +
        *new TStatusItem("~F7~ Send Mail", kbF7, cmSendMail) +
        *new TStatusItem("~F8~ Review Replies", kbF8, cmReviewReplies) + withHelp(1010, 1011) +
        withHelp(1012, 1014) + withHelp(1008, 1008) +
        *new TStatusItem("~Alt-F3~ Close Viewer", kbAltF3, cmClose) + withHelp(1015, 1015) +
        withHelp(1016, 1016) + *new TStatusItem("~E~nter Msg", kbNoKey, cmReply) +
        *new TStatusItem("Mark as ~R~ead", kbNoKey, cmMarkRead) +
        *new TStatusItem("or  ~U~nread", kbNoKey, cmMarkUnread) +
        *new TStatusItem("U~q~wk Cmds", kbNoKey, cmUqwkCommands) + withHelp(1017, 1017) +
        *new TStatusItem("~F~ind,", kbNoKey, cmFind) +
        *new TStatusItem("~D~elete  or", kbNoKey, cmDeleteMsg) +
        *new TStatusItem("~E~dit Message", kbNoKey, cmEditMsg) +
        *new TStatusItem("~Tab~ Next Subject", kbTab, cmNextSubject) +
        *new TStatusItem("~S~ort Messages", kbNoKey, cmSortMessages) + withHelp(1018, 1018) +
        *new TStatusItem("~R~eply", kbNoKey, cmReply) +
        *new TStatusItem("~S~ave", kbNoKey, cmSaveMsg) +
        *new TStatusItem("Mark ~T~op", kbNoKey, cmMarkTop) +
        *new TStatusItem("or  ~B~ottom", kbNoKey, cmMarkBottom) +
        *new TStatusItem("~-~ Prev Msg", kbNoKey, cmPrevMsg) +
        *new TStatusItem("~K~ill", kbNoKey, cmKill) +
        *new TStatusItem("~P~rint", kbNoKey, cmPrintMsg) + withHelp(1002, 1007) +
        withHelp(1020, 1022) + withPick(1023, 1023) + withHelp(1025, 1028) + withPick(1029, 1031) +
        withPick(1032, 1032) + withPick(1043, 1043) + withHelp(1062, 1065) + withHelp(1066, 1067) +
        withPick(1060, 1061) + withHelp(1035, 1042) + withHelp(1033, 1034) + withHelp(1044, 1058) +
        withHelp(1068, 1096);
    // No two of these ranges overlap, so the order of the chain does not change which one is
    // shown. Contexts 1001, 1009, 1019, 1024, 1059 and anything above 1096 fall in no range.
    return new THintStatusLine(r, defs);
}

TMenuBar* TReaderApp::initMenuBar(TRect r) {
    // One row high, at the top of the screen.
    r.b.y = r.a.y + 1;
    // F3 to F8 here send the same commands as the status line's keys. Esc sends cmQuit, which
    // handleEvent also makes of any Esc no view took.
    return new TMenuBar(
        r, *new TSubMenu("~F~ile", kbAltF) +
               *new TMenuItem("~N~ew Packet...", cmNewPacket, kbF3, hcNewPacket, "F3") +
               *new TMenuItem("~V~iew File...", cmViewFile, kbF5, hcViewFile, "F5") +
               *new TMenuItem("~D~os Shell", cmDosShell, kbNoKey, hcDosShell) +
               *new TMenuItem("E~x~it", cmQuit, kbEsc, hcExit, "Esc") +
               *new TSubMenu("~N~ews Incoming", kbAltN) +
               *new TMenuItem("Read ~N~ews...", cmReadNews, kbF4, hcReadNews, "F4") +
               *new TMenuItem("Read ~S~tored News...", cmReadStored, kbF6, hcReadStored, "F6") +
               *new TMenuItem("Restore ~I~ndexes", cmRestoreIndexes, kbNoKey, hcRestoreIndexes) +
               *new TSubMenu("~M~ail Outgoing", kbAltM) +
               *new TMenuItem("Send ~M~ail...", cmSendMail, kbF7, hcSendMail, "F7") +
               *new TMenuItem("Review ~R~eplies...", cmReviewReplies, kbF8, hcReviewReplies, "F8") +
               *new TSubMenu("~S~etup", kbAltS) +
               *new TMenuItem("~D~irectories & Utilities", cmDirectories, kbNoKey, hcDirectories) +
               *new TMenuItem("~M~essage Options", cmMessageOptions, kbNoKey, hcMessageOptions) +
               *new TMenuItem("~C~olors Setup", cmColors, kbNoKey, hcColors) +
               *new TSubMenu("~H~elp", kbAltH) +
               *new TMenuItem("~G~eneral", cmHelp, kbF1, hcGeneralHelp, "F1") +
               *new TMenuItem("~A~bout...", cmAbout, kbNoKey, hcAbout));
}

TDeskTop* TReaderApp::initDeskTop(TRect r) {
    // The desktop gives up the top row to the menu bar and the bottom row to the status line.
    r.a.y++;
    r.b.y--;
    return new TReaderDeskTop(r);
}
