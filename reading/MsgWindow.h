// TMsgWindow: one message over the whole desktop, its header panel above the viewer; its keys
// lead to the next or previous message or back to the list, or save, print, reply and kill.
#pragma once

#include "ui/Window.h"

#include <string>

class THeaderText;
class TMsgViewer;
struct TIndexEntry;

// How the message window was left (the session's result value).
constexpr int msgResultNext = 0;     // Enter, Space at the end of the text, the close icon
constexpr int msgResultPrevious = 1; // '-'
constexpr int msgResultList = 2;     // Esc

class TMsgWindow : public TWindow {
  public:
    // Covers the desktop. 'number' is 1-based, 'count' the number of messages in the list;
    // 'aResult' is set to msgResultPrevious or msgResultList when the window is left that way
    // and left alone otherwise. When the message cannot be shown the window is not valid.
    TMsgWindow(const std::string& aTitle, const std::string& aMsgPath, TIndexEntry* anEntry,
               int aNumber, int aCount, int* aResult);

    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // Lays the header panel out again for the new width.
    void changeBounds(const TRect& bounds) override;

    // Makes the header's first row again, so that a new mark ("SAVED") shows at once.
    void updateDateLine();

    TIndexEntry* entry;
    int* result;
    int number;
    int count;
    std::string msgPath;
    std::string dateLine;
    THeaderText* dateView = nullptr;
    TMsgViewer* viewer;
    bool mailArea = false;           // read in an area of mail: a reply is preset to Mail
    THeaderText* viewNote = nullptr; // says how a MIME message is shown; none for other messages

  private:
    THeaderText* fromView = nullptr;
    THeaderText* linesView = nullptr;
    THeaderText* subjectView = nullptr;

  public:
  private:
    std::string makeDateLine() const;
    // Places the header rows inside the frame: the From row stops at column 65 or at the frame,
    // the Lines row takes what is left of that row. On a window wider than 80 columns the Lines
    // part keeps to the right edge, and the From and Subject values fill the room they get.
    void layoutHeader();
    std::string makeViewNote() const;
    // Leaves the window as its close icon does.
    void closeWindow(TEvent& event);
};

// Shows one message: builds its window, lets the application check it (a message that cannot
// be shown is refused), runs it modally on the desktop and destroys it. True when it was shown;
// 'result' then tells how it was left. Marking the message read is left to the caller.
// 'mailArea': the message is read in an area of mail.
bool showMessage(const std::string& title, const std::string& msgPath, TIndexEntry& entry,
                 int number, int count, int& result, bool mailArea = false);
