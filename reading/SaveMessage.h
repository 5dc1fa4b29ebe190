// Save Message of the message window: the Save dialog (TSaveDialog) with its folder line and
// folder picklist, saving into a folder (appendToFolder) or, through saveOrPrint, to a file.
#pragma once

#include "ui/Dialog.h"

#include <string>

class TFolderList;
class TInputLine;
class TMsgViewer;
class TMsgWindow;

// The folder name last entered in the Save dialog (80 bytes and a NUL, as the dialog moves it);
// empty when the program starts.
extern char lastFolderName[81];

// The dialog "Save Message": the folder line with its picklist over 'folders', "Save to File"
// (cmYes), Cancel and OK.
class TSaveDialog : public TDialog {
  public:
    explicit TSaveDialog(TFolderList* folders);
    TInputLine* folderLine;
};

// The folder name the Save dialog offers for a message window titled 'title': the area's name
// (the title after its first ':' and one blank) when a folder has exactly that name, else
// lastFolderName.
std::string offeredFolderName(const std::string& title, TFolderList& folders);

// Appends the message shown in the viewer to the folder file: a 4-byte length (most significant
// byte first), then the message byte for byte. False when it failed, errno telling why (a
// message file that cannot be opened is reported) and the folder file cut back as it was.
bool appendToFolder(TMsgViewer& viewer, const std::string& folderPath);

// The Save command of the message window: the Save dialog, saving into a folder or, through
// saveOrPrint, to a file.
void saveMessage(TMsgWindow& window);
