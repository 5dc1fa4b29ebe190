/*
 * Builds a framed window holding a TPickViewer with both scroll bars, and returns the focused
 * entry as the selection. Add, Edit and Delete requests, coming from commands or letter keys,
 * become changes to the TPickList. Add and Edit ask for the text in an input box and ignore
 * cancelled or empty input, while Delete asks for a yes. Each change that goes through updates the
 * viewer's range and redraws it, then saves the list.
 */
#include "frame/PickWindow.h"

#include "frame/Commands.h"
#include "frame/PickViewer.h"
#include "store/PickList.h"
#include "ui/MsgBox.h"
#include "ui/ScrollBar.h"

#include <algorithm>

namespace {
// The input boxes' limit counts the terminating NUL: an entry holds at most 254 bytes.
constexpr int kEntryLimit = 255;
// The most a pick hands to the input line.
constexpr size_t kSelectionLimit = 255;

enum class Change { none, add, edit, remove };

// Maps a command or a typed letter to the change it asks for; every other event asks for none.
Change changeAsked(const TEvent& event) {
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmPickAdd:
            return Change::add;
        case cmPickEdit:
            return Change::edit;
        case cmPickDelete:
            return Change::remove;
        default:
            return Change::none;
        }
    }
    if (event.what == evKeyDown) {
        switch (event.keyDown.charScan.charCode) {
        case 'a':
        case 'A':
            return Change::add;
        case 'e':
        case 'E':
            return Change::edit;
        case 'd':
        case 'D':
            return Change::remove;
        default:
            return Change::none;
        }
    }
    return Change::none;
}
} // namespace

TPickWindow::TPickWindow(const TRect& bounds, TPickList* aList)
    : TWindow(bounds, "", wnNoNumber), list(aList) {
    flags = wfClose;
    TRect r = getExtent();
    // Shrinking the extent by one on each side keeps the viewer inside the frame.
    r.grow(-1, -1);
    viewer = new TPickViewer(r, standardScrollBar(sbHorizontal | sbHandleKeyboard),
                             standardScrollBar(sbVertical | sbHandleKeyboard), list);
    insert(viewer);
}

TPalette& TPickWindow::getPalette() const {
    // The history window's colours.
    static TPalette palette("\x13\x13\x15\x18\x17\x13\x14", 7);
    return palette;
}

std::string TPickWindow::getSelection() {
    if (list->getCount() == 0) return {};
    std::string text = list->itemText(viewer->focused);
    if (text.size() > kSelectionLimit) text.resize(kSelectionLimit);
    return text;
}

void TPickWindow::handleEvent(TEvent& event) {
    TWindow::handleEvent(event);
    // An event that the window or its viewer has already consumed comes back as evNothing and must
    // not be read as a change.
    if (event.what == evNothing) return;
    bool changed = false;
    switch (changeAsked(event)) {
    case Change::add:
        changed = addEntry();
        break;
    case Change::edit:
        changed = editEntry();
        break;
    case Change::remove:
        changed = deleteEntry();
        break;
    case Change::none:
        break;
    }
    if (changed) {
        viewer->updateHRange();
        viewer->drawView();
        list->saveList();
    }
    // Every event that reaches this point is cleared, change or not, so no key typed in the window
    // passes on to the owner.
    clearEvent(event);
}

bool TPickWindow::addEntry() {
    std::string text;
    if (inputBox("Add entry to picklist", "", text, kEntryLimit) != cmOK || text.empty())
        return false;
    list->insertText(text);
    viewer->setRange(list->getCount());
    // Focus moves to the last row of the grown list.
    viewer->focusItem(list->getCount() - 1);
    return true;
}

bool TPickWindow::editEntry() {
    // Nothing to edit in an empty list.
    if (list->getCount() == 0) return false;
    int index = viewer->focused;
    std::string text = list->itemText(index);
    // The box starts with the current text; cancelling or clearing it leaves the entry as it was.
    if (inputBox("Edit entry in picklist", "", text, kEntryLimit) != cmOK || text.empty())
        return false;
    list->replaceText(index, text);
    return true;
}

bool TPickWindow::deleteEntry() {
    if (list->getCount() == 0) return false;
    int index = viewer->focused;
    std::string text = list->itemText(index);
    if (messageBox(mfInformation | mfYesButton | mfNoButton, "Delete %s?", text.c_str()) != cmYes)
        return false;
    list->deleteItem(index);
    viewer->setRange(list->getCount());
    // Stay near the deleted entry rather than jumping to the top.
    viewer->focusItemNum(std::min(index, list->getCount() - 1));
    return true;
}
