#include "MsgListDialog.h"

#include "AreaDialog.h"
#include "AreaList.h"
#include "Commands.h"
#include "Keys.h"
#include "KillMatch.h"
#include "MessageLine.h"
#include "MsgList.h"
#include "ScrollBar.h"

#include <algorithm>

TMsgListViewer::TMsgListViewer(const TRect& bounds, TScrollBar* aVScrollBar, TMsgCollection& aList)
    : TListViewer(bounds, 1, nullptr, aVScrollBar), messages(aList) {
    growMode = gfGrowHiX | gfGrowHiY;
    setRange(messages.getCount());
}

void TMsgListViewer::focusItem(int item) {
    focused = item;
    const int page = std::max(1, size.y);
    if (item < topItem)
        topItem = item;
    else if (item >= topItem + page)
        topItem += (item - topItem) / page * page;
    topItem = std::max(0, topItem);
    if (vScrollBar) vScrollBar->setValue(item);
    drawView();
}

std::string TMsgListViewer::getText(int item, int maxLen) {
    return messageLine(messages, item, maxLen);
}

void TMsgListViewer::selectItem(int) {
    message(owner, evBroadcast, cmItemChosen, this);
}

TMsgListDialog::TMsgListDialog(const std::string& aTitle, TMsgCollection& aList)
    : TDialog(readingDialogBounds(), aTitle), messages(aList) {
    growMode = gfGrowHiX | gfGrowHiY;
    flags &= ~wfMove;
    const TRect r = getExtent();
    auto* bar = new TScrollBar(TRect(r.b.x - 2, 1, r.b.x - 1, r.b.y - 1));
    bar->helpCtx = hcMsgListScrollBar;
    bar->growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    insert(bar);
    list = new TMsgListViewer(TRect(1, 1, r.b.x - 2, r.b.y - 1), bar, messages);
    insert(list);
    list->select();
}

void TMsgListDialog::nextSubject() {
    const int count = messages.getCount();
    int i = list->focused;
    if (i < 0 || i >= count) return;
    const std::string_view subject = skipRe(messages.entry(i)->subject);
    while (i < count - 1 && skipRe(messages.entry(i)->subject) == subject)
        ++i;
    list->focusItem(i);
}

void TMsgListDialog::handleEvent(TEvent& event) {
    uint16_t command = 0;
    char c = 0;
    if (event.what == evCommand)
        command = event.message.command;
    else if (event.what == evKeyDown)
        c = static_cast<char>(event.keyDown.charScan.charCode);
    auto is = [&](uint16_t cmd, char letter) {
        return command == cmd || (c != 0 && (c == letter || c == letter - 'A' + 'a'));
    };

    uint16_t code = 0;
    if (is(cmFind, 'F'))
        code = listFind;
    else if (is(cmDeleteMsg, 'D'))
        code = listDelete;
    else if (is(cmEditMsg, 'E'))
        code = listEdit;
    else if (is(cmSortMessages, 'S'))
        code = listSort;
    else if ((event.what == evKeyDown && event.keyDown.keyCode == kbEnter) ||
             (event.what == evBroadcast && event.message.command == cmItemChosen))
        code = listOpen;
    else if (c == ' ')
        code = listOpenPending;
    if (code != 0) {
        clearEvent(event);
        TEvent end = TEvent::command(code);
        putEvent(end);
        return;
    }
    // Tab gives Next Subject through the status line; the key itself does the same here.
    if (command == cmNextSubject || (event.what == evKeyDown && event.keyDown.keyCode == kbTab)) {
        clearEvent(event);
        nextSubject();
        return;
    }

    TDialog::handleEvent(event);
    if (event.what == evCommand &&
        (event.message.command == listDelete || event.message.command == listEdit ||
         event.message.command == listSort)) {
        if (state & sfModal) endModal(event.message.command);
        clearEvent(event);
    }
}
