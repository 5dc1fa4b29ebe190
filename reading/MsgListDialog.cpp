/*
 * A modal list of an area's messages and the key handling that ends it. TMsgListViewer draws each
 * line with messageLine, handing the columns beyond 77 to the subject and the author. It scrolls a
 * page at a time when the focus moves, and choosing an item broadcasts cmItemChosen to the dialog.
 * TMsgListDialog turns its keys and that broadcast into list command codes posted as new events,
 * and ends its modal run on the delete, edit and sort codes.
 */
#include "reading/MsgListDialog.h"

#include "frame/Commands.h"
#include "reading/CommandKey.h"
#include "reading/FullScreenLayout.h"
#include "reading/MessageLine.h"
#include "store/AreaList.h"
#include "store/KillMatch.h"
#include "store/MsgList.h"
#include "ui/Keys.h"
#include "ui/ScrollBar.h"

#include <algorithm>

namespace {
// The list's width on an 80-column screen, where its lines keep their fixed layout; a wider
// list hands the columns beyond it to the subject and the author.
constexpr int listWidthAt80 = 77;
} // namespace

TMsgListViewer::TMsgListViewer(const TRect& bounds, TScrollBar* aVScrollBar, TMsgCollection& aList)
    : TListViewer(bounds, 1, nullptr, aVScrollBar), messages(aList) {
    growMode = gfGrowHiX | gfGrowHiY;
    setRange(messages.getCount());
}

void TMsgListViewer::focusItem(int item) {
    focused = item;
    // The page is at least 1, so a view with zero height never divides by zero.
    const int page = std::max(1, size.y);
    if (item < topItem)
        topItem = item;
    else if (item >= topItem + page)
        topItem += (item - topItem) / page * page;
    topItem = std::max(0, topItem);
    if (vScrollBar) vScrollBar->setValue(item);
    drawView();
}

// A list narrower than 77 gives a negative count, which keeps the 80-column layout.
std::string TMsgListViewer::getText(int item, int maxLen) {
    // Drawn afresh at every size, so a resize lays the lines out again.
    return messageLine(messages, item, maxLen, size.x - listWidthAt80);
}

void TMsgListViewer::selectItem(int) {
    // The broadcast reaches the dialog's handleEvent, which turns cmItemChosen into listOpen.
    message(owner, evBroadcast, cmItemChosen, this);
}

TMsgListDialog::TMsgListDialog(const std::string& aTitle, TMsgCollection& aList)
    : TDialog(readingDialogBounds(), aTitle), messages(aList) {
    TScrollBar* bar = insertListScrollBar(*this, hcMsgListScrollBar);
    list = new TMsgListViewer(listBounds(*this), bar, messages);
    insert(list);
    list->select();
}

void TMsgListDialog::nextSubject() {
    const int count = messages.getCount();
    int i = list->focused;
    if (i < 0 || i >= count) return;
    // Subjects are compared after skipRe, so a reply and its original count as one subject.
    const std::string_view subject = skipRe(messages.entry(i)->subject);
    // Stops at the first entry with a different subject, or at the last entry when the run reaches
    // the end of the list.
    while (i < count - 1 && skipRe(messages.entry(i)->subject) == subject)
        ++i;
    list->focusItem(i);
}

void TMsgListDialog::handleEvent(TEvent& event) {
    const CommandKey key(event);

    uint16_t code = 0;
    if (key.is(cmFind, 'F'))
        code = listFind;
    else if (key.is(cmDeleteMsg, 'D'))
        code = listDelete;
    else if (key.is(cmEditMsg, 'E'))
        code = listEdit;
    else if (key.is(cmSortMessages, 'S'))
        code = listSort;
    else if ((event.what == evKeyDown && event.keyDown.keyCode == kbEnter) ||
             (event.what == evBroadcast && event.message.command == cmItemChosen))
        code = listOpen;
    else if (key.c == ' ')
        code = listOpenPending;
    // A recognised key is cleared and posted again as a command carrying the list code, which
    // comes back through this handler as an evCommand.
    if (code != 0) {
        clearEvent(event);
        TEvent end = TEvent::command(code);
        putEvent(end);
        return;
    }
    // Tab gives Next Subject through the status line; the key itself does the same here.
    if (key.command == cmNextSubject ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbTab)) {
        clearEvent(event);
        nextSubject();
        return;
    }

    TDialog::handleEvent(event);
    // Only listDelete, listEdit and listSort end the modal run here; the other list codes are left
    // to TDialog::handleEvent.
    if (event.what == evCommand &&
        (event.message.command == listDelete || event.message.command == listEdit ||
         event.message.command == listSort)) {
        if (state & sfModal) endModal(event.message.command);
        clearEvent(event);
    }
}
