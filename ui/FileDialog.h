// TFileDialog: the standard dialog to choose a file: a name line with its history, the list of
// the files of a directory that match a wildcard and of its subdirectories, and an information
// pane. It keeps its own directory (absolute) and makes it the process's current directory.
#pragma once

#include "ui/Dialog.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TFileInputLine;
class TFileList;
class TFileInfoPane;

// Commands of the dialog's buttons (Open, Replace, Clear) and of its setup.
constexpr uint16_t cmFileOpen = 1001;
constexpr uint16_t cmFileReplace = 1002;
constexpr uint16_t cmFileClear = 1003;
constexpr uint16_t cmFileInit = 1004;

// Options: the buttons the dialog has, and whether it reads the directory at once.
constexpr uint16_t fdOKButton = 0x0001;      // "O~K~" (cmOK): save: a new name is accepted
constexpr uint16_t fdOpenButton = 0x0002;    // "~O~pen" (cmFileOpen): the file must exist
constexpr uint16_t fdReplaceButton = 0x0004; // "~R~eplace" (cmFileReplace)
constexpr uint16_t fdClearButton = 0x0008;   // "~C~lear" (cmFileClear)
constexpr uint16_t fdHelpButton = 0x0010;    // "Help" (cmHelp)
constexpr uint16_t fdNoLoadDir = 0x0100;     // the caller reads the directory later

// The bytes the name line holds, its NUL included; also the size of the dialog's data record.
constexpr int fileNameLimit = 256;

class TFileDialog : public TDialog {
  public:
    TFileDialog(const char* aWildCard, const char* aTitle, const char* inputName, uint16_t aOptions,
                uint8_t histId);

    // Remembers the current directory: Cancel goes back to it.
    uint16_t execute() override;
    // The record is the full path of the chosen file, NUL-terminated, in fileNameLimit bytes.
    void getData(void* rec) override;
    // Sets the name line; a name with a wildcard ("*.txt", "dir/*.txt") also sets the
    // directory and the wildcard and reads the list.
    void setData(void* rec) override;
    // The absolute path the name line means: its text taken from the dialog's directory (or as
    // it stands when it starts with '/'), "." and ".." resolved. A name without an extension
    // that names nothing gets the wildcard's extension when that has no wildcard ("notes" in a
    // "*.txt" dialog is "notes.txt").
    void getFileName(std::string& s);
    // The same into a buffer of 'size' bytes, cut to fit and NUL-terminated.
    void getFileName(char* s, size_t size);
    void handleEvent(TEvent& event) override;
    // OK or Open: a wildcard reads the list again, a directory is entered (both keep the dialog
    // open); a file is accepted when it exists, or, in a dialog without an Open button, when its
    // directory exists. The accepted name goes into the history.
    bool valid(uint16_t command) override;
    // Reads the list of the dialog's directory and wildcard.
    void readDirectory();

    TFileInputLine* fileName;
    TFileList* fileList;
    TFileInfoPane* infoPane;
    std::string wildCard;
    std::string directory; // absolute, ends in '/'

  private:
    bool changeDirectory(const std::string& dir, const std::string& wild, uint16_t command);
    void invalid(const char* text);

    uint16_t dialogOptions;
    uint8_t historyId;
};
