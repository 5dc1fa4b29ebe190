#include "AreaDialog.h"

#include "AreaList.h"
#include "Commands.h"
#include "DeskTop.h"
#include "Keys.h"
#include "Marks.h"
#include "PacketState.h"
#include "Program.h"
#include "ScrollBar.h"
#include "SessionHooks.h"

TRect readingDialogBounds() {
    return TProgram::deskTop ? TProgram::deskTop->getExtent() : TRect(0, 0, 80, 23);
}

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
    growMode = gfGrowHiX | gfGrowHiY;
    flags &= ~wfMove;
    const TRect r = getExtent();
    auto* bar = new TScrollBar(TRect(r.b.x - 2, 1, r.b.x - 1, r.b.y - 1));
    bar->helpCtx = hcAreaScrollBar;
    bar->growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    insert(bar);
    list = new TAreaListViewer(TRect(1, 1, r.b.x - 2, r.b.y - 1), bar, areas);
    insert(list);
    list->select();
}

void TAreaDialog::handleEvent(TEvent& event) {
    uint16_t command = 0;
    char c = 0;
    if (event.what == evCommand)
        command = event.message.command;
    else if (event.what == evKeyDown)
        c = static_cast<char>(event.keyDown.charScan.charCode);
    auto is = [&](uint16_t cmd, char letter) {
        return command == cmd || (c != 0 && (c == letter || c == letter - 'A' + 'a'));
    };
    const TAreaEntry* focused = static_cast<const TAreaCollection&>(areas).entry(list->focused);

    if ((event.what == evKeyDown && (event.keyDown.keyCode == kbEnter || c == ' ')) ||
        (event.what == evBroadcast && event.message.command == cmItemChosen)) {
        clearEvent(event);
        TEvent open = TEvent::command(cmOK);
        putEvent(open);
        return;
    }
    if (is(cmReply, 'E')) {
        clearEvent(event);
        if (focused) enterNewMessage(*focused);
        return;
    }
    if (is(cmMarkUnread, 'U')) {
        clearEvent(event);
        if (focused) confirmMarkArea(areas, list->focused, false, bookmarkPath);
        if (msgIndex) *msgIndex = 0;
        return;
    }
    if (is(cmMarkRead, 'R')) {
        if (focused) confirmMarkArea(areas, list->focused, true, bookmarkPath);
        // Whatever the answer, the chooser passes over the area.
        event = TEvent::command(cmYes);
    } else if (is(cmUqwkCommands, 'Q')) {
        clearEvent(event);
        if (focused) openUqwkCommands(*focused);
        return;
    }
    TDialog::handleEvent(event);
}
