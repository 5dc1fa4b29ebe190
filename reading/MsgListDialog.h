// TMsgListDialog: the message list of one area, one line per message in list order; its end code
// tells the session what to do with the focused message. TMsgListViewer is its list, which pages
// by whole screens.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListViewer.h"

#include <string>

class TMsgCollection;

// The end codes of the message list; listNotShown when a list had nothing to show.
constexpr uint16_t listNotShown = 0;
constexpr uint16_t listOpen = 10;  // open the focused message (Enter, double click)
constexpr uint16_t listLeave = 11; // leave the area (Esc, close)
constexpr uint16_t listOpenPending =
    12;                             // open the focused message if unread, else the next (Space)
constexpr uint16_t listFind = 13;   // search the list
constexpr uint16_t listDelete = 15; // delete the focused message
constexpr uint16_t listEdit = 16;   // edit the focused message
constexpr uint16_t listSort = 17;   // choose a new list order

class TMsgListViewer : public TListViewer {
  public:
    TMsgListViewer(const TRect& bounds, TScrollBar* aVScrollBar, TMsgCollection& aList);

    // When the focus moves below the last visible row, the list moves down by whole pages (one,
    // or as many as it takes for the focused row to show); when it moves above the first, the
    // focused row becomes the first.
    void focusItem(int item) override;
    // The message's list line; on a list wider than at 80 columns, its subject and author
    // columns share the extra width.
    std::string getText(int item, int maxLen) override;
    void selectItem(int item) override;

    TMsgCollection& messages;
};

class TMsgListDialog : public TDialog {
  public:
    // Covers the desktop and follows it when it changes size.
    TMsgListDialog(const std::string& aTitle, TMsgCollection& aList);

    void handleEvent(TEvent& event) override;
    // Focuses the first message after the focused one whose subject, less one leading "re: ",
    // differs from the focused one's; the last message when there is none.
    void nextSubject();

    TMsgListViewer* list;
    TMsgCollection& messages;
};
