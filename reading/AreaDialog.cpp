/*
 * Builds the area chooser, a list viewer over the area collection inside a dialog, and turns keys
 * and commands into actions on the focused area or into the dialog's end. Enter, space or the
 * list's broadcast posts cmOK; reply, mark unread and UQWK commands act and consume the event.
 */
#include "reading/AreaDialog.h"

#include "frame/Commands.h"
#include "reading/CommandKey.h"
#include "reading/FullScreenLayout.h"
#include "replies/ComposeReply.h"
#include "replies/UqwkCommands.h"
#include "store/AreaList.h"
#include "store/Marks.h"
#include "store/PacketState.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

TAreaListViewer::TAreaListViewer(const TRect& bounds, TScrollBar* aVScrollBar,
                                 TAreaCollection& anAreas)
    : TListViewer(bounds, 1, nullptr, aVScrollBar), areas(anAreas) {
    growMode = gfGrowHiX | gfGrowHiY;
    setRange(areas.getCount());
}

std::string TAreaListViewer::getText(int item, int) {
    // The row is cut to the list's width as it is drawn.
    const TAreaEntry* area = static_cast<const TAreaCollection&>(areas).entry(item);
    return area ? area->title : std::string();
}

void TAreaListViewer::selectItem(int) {
    message(owner, evBroadcast, cmItemChosen, this);
}

TAreaDialog::TAreaDialog(TAreaCollection& anAreas, int16_t* aMsgIndex)
    : TDialog(readingDialogBounds(), "Newsgroups"), areas(anAreas), msgIndex(aMsgIndex) {
    TScrollBar* bar = insertListScrollBar(*this, hcAreaScrollBar);
    list = new TAreaListViewer(listBounds(*this), bar, areas);
    insert(list);
    list->select();
}

void TAreaDialog::handleEvent(TEvent& event) {
    const CommandKey key(event);
    // The focused entry may be null; each action below checks it, but the event is consumed all
    // the same.
    const TAreaEntry* focused = static_cast<const TAreaCollection&>(areas).entry(list->focused);

    if ((event.what == evKeyDown && (event.keyDown.keyCode == kbEnter || key.c == ' ')) ||
        (event.what == evBroadcast && event.message.command == cmItemChosen)) {
        clearEvent(event);
        // cmOK is queued rather than handled here, so the dialog ends through its usual command
        // path.
        TEvent open = TEvent::command(cmOK);
        putEvent(open);
        return;
    }
    if (key.is(cmReply, 'E')) {
        clearEvent(event);
        if (focused) enterNewMessage(*focused);
        return;
    }
    if (key.is(cmMarkUnread, 'U')) {
        clearEvent(event);
        if (focused) confirmMarkArea(areas, list->focused, false, bookmarkPath);
        // The reading position goes back to the first message whatever the answer, even with no
        // focused area.
        if (msgIndex) *msgIndex = 0;
        return;
    }
    if (key.is(cmMarkRead, 'R')) {
        if (focused) confirmMarkArea(areas, list->focused, true, bookmarkPath);
        // Whatever the answer, the chooser passes over the area.
        event = TEvent::command(cmYes);
    } else if (key.is(cmUqwkCommands, 'Q')) {
        clearEvent(event);
        if (focused) openUqwkCommands(*focused);
        return;
    }
    // Mark Read arrives here turned into cmYes, so the base dialog ends with it; other events pass
    // unchanged.
    TDialog::handleEvent(event);
}
