/*
 * Builds the file dialog: a name line with its history, a two-column file list with a scroll bar,
 * a column of buttons and an information pane. The list broadcasts which entry has the focus and
 * which one was double-clicked. A double-clicked directory is entered, and a double-clicked file
 * is posted as the default button's command. valid() turns the name line into an absolute path. A
 * wildcard or a directory there relists and keeps the dialog open, and a file is checked before
 * its text goes into the history. changeDirectory() makes each new directory the process's current
 * directory, and execute() goes back to the starting directory on Cancel.
 */
#include "ui/FileDialog.h"

#include "sys/TextCut.h"
#include "ui/Button.h"
#include "ui/FileInfoPane.h"
#include "ui/FileInputLine.h"
#include "ui/FileList.h"
#include "ui/History.h"
#include "ui/HistoryButton.h"
#include "ui/InputLine.h"
#include "ui/Label.h"
#include "ui/MsgBox.h"
#include "ui/ScrollBar.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The name line's history: the dialog records a name itself when it accepts it, so neither
// leaving the line nor pressing Cancel adds to the list.
class TFileHistory : public THistory {
  public:
    using THistory::THistory;
    void recordHistory(const std::string&) override {}
};

// Adds one trailing slash so that a name can be appended directly. An empty string becomes "/".
std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// The buffer doubles while getcwd reports ERANGE (the path is longer than the buffer). Any other
// failure, such as a removed working directory, falls back to "/".
std::string currentDirectory() {
    std::vector<char> buf(PATH_MAX);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// An absolute path with "." and ".." components and repeated slashes resolved; no trailing
// slash except for the root.
std::string normalizePath(const std::string& path) {
    // Splitting runs until i passes the end, so the piece after the last slash is seen too.
    // Example: "/a/./b//../c" gives "", "a", ".", "b", "", "..", "c", which leaves parts a and c,
    // so the result is "/a/c". A ".." at the root is dropped, so "/.." is "/". The result always
    // starts with '/', even for relative input.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

// stat follows symbolic links, so a link to a directory counts as a directory.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// stat follows links, so a broken link counts as not existing here.
bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// lstat looks at the link itself, so a broken link still counts as a name that is taken.
bool namesSomething(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The extension of the last component of a path, with its dot; a leading dot is no extension.
std::string extensionOf(const std::string& path) {
    // Example: for "dir.d/file" the last dot comes before the name starts, so there is no
    // extension. ".profile" has none either, and "a.tar.gz" gives ".gz".
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start) return {};
    return path.substr(dot);
}

const char* const kInvalidDirText = "Invalid drive or directory.";
const char* const kInvalidFileText = "Invalid file name.";
} // namespace

TFileDialog::TFileDialog(const char* aWildCard, const char* aTitle, const char* inputName,
                         uint16_t aOptions, uint8_t histId)
    : TDialog(TRect(15, 1, 64, 20), aTitle ? aTitle : ""), dialogOptions(aOptions),
      historyId(histId) {
    options |= ofCentered;
    // The listing starts in the process's current directory.
    directory = withSlash(currentDirectory());
    wildCard = aWildCard && *aWildCard ? aWildCard : "*";
    // A wildcard with a path lists that directory.
    if (size_t slash = wildCard.rfind('/'); slash != std::string::npos) {
        std::string dir = wildCard.substr(0, slash + 1);
        dir = normalizePath(dir[0] == '/' ? dir : directory + dir);
        if (isDirectory(dir)) directory = withSlash(dir);
        wildCard.erase(0, slash + 1);
        // A wildcard of only "dir/" leaves nothing, so every name is listed.
        if (wildCard.empty()) wildCard = "*";
    }

    fileName = new TFileInputLine(TRect(3, 3, 31, 4), fileNameLimit);
    // The name line opens showing the wildcard.
    fileName->data = wildCard;
    insert(fileName);
    std::string label = inputName ? inputName : "";
    insert(new TLabel(TRect(2, 2, 3 + cstrLen(label), 3), label, fileName));
    insert(new TFileHistory(TRect(31, 3, 34, 4), fileName, histId));

    auto* sb = new TScrollBar(TRect(3, 14, 34, 15));
    insert(sb);
    fileList = new TFileList(TRect(3, 6, 34, 14), sb);
    insert(fileList);
    insert(new TLabel(TRect(2, 5, 8, 6), "~F~iles", fileList));

    TRect r(35, 3, 46, 5);
    // Buttons are two rows high and stacked three rows apart in columns 35 to 46.
    auto addButton = [&](const char* title, uint16_t command, uint8_t flags) {
        insert(new TButton(r, title, command, flags));
        r.move(0, 3);
    };
    // The first of the buttons the options ask for is the default.
    uint8_t flag = bfDefault;
    auto addOptional = [&](uint16_t option, const char* title, uint16_t command) {
        if (!(aOptions & option)) return;
        addButton(title, command, flag);
        flag = bfNormal;
    };
    addOptional(fdOpenButton, "~O~pen", cmFileOpen);
    addOptional(fdOKButton, "O~K~", cmOK);
    addOptional(fdReplaceButton, "~R~eplace", cmFileReplace);
    addOptional(fdClearButton, "~C~lear", cmFileClear);
    // Cancel is always present, whatever the options ask for.
    addButton("Cancel", cmCancel, bfNormal);
    if (aOptions & fdHelpButton) addButton("Help", cmHelp, bfNormal);

    infoPane = new TFileInfoPane(TRect(1, 16, 48, 18));
    insert(infoPane);

    selectNext(false);
    // The name line ends up with the focus when the dialog opens.
    fileName->select();
    // With fdNoLoadDir the list stays empty until the caller calls readDirectory().
    if (!(aOptions & fdNoLoadDir)) readDirectory();
}

uint16_t TFileDialog::execute() {
    // This is taken at the start of each run. If the user moved elsewhere and then cancels, the
    // dialog changes back and relists, so a reused dialog reopens where the caller was.
    std::string start = withSlash(currentDirectory());
    uint16_t result = TDialog::execute();
    if (result == cmCancel && start != directory && chdir(start.c_str()) == 0) {
        directory = start;
        readDirectory();
    }
    return result;
}

void TFileDialog::getData(void* rec) {
    // The record must hold fileNameLimit bytes.
    getFileName(static_cast<char*>(rec), fileNameLimit);
}

void TFileDialog::setData(void* rec) {
    TDialog::setData(rec);
    // valid(cmFileInit) changes directory and relists for a wildcard without showing error boxes
    // and without accepting anything.
    if (isWild(fileName->data)) {
        valid(cmFileInit);
        fileName->select();
    }
}

void TFileDialog::getFileName(std::string& s) {
    const std::string& text = fileName->data;
    // Example: with directory "/home/u/", "../x" gives "/home/x". With wildcard "*.txt", "notes"
    // becomes "/home/u/notes.txt" when nothing named "notes" exists there. The trailing-slash test
    // looks at the raw text because normalizePath removes that slash.
    std::string path = normalizePath(!text.empty() && text[0] == '/' ? text : directory + text);
    std::string defaultExt = extensionOf(wildCard);
    if (!text.empty() && text.back() != '/' && !isWild(path) && extensionOf(path).empty() &&
        !defaultExt.empty() && !isWild(defaultExt) && !namesSomething(path))
        path += defaultExt;
    s = std::move(path);
}

void TFileDialog::getFileName(char* s, size_t size) {
    // A null or zero-size buffer is left untouched.
    if (!s || size == 0) return;
    std::string path;
    getFileName(path);
    // The cut length leaves one byte for the terminating NUL.
    std::string cut = cutText(path, size - 1);
    std::memcpy(s, cut.data(), cut.size());
    s[cut.size()] = '\0';
}

void TFileDialog::handleEvent(TEvent& event) {
    TDialog::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmFileOpen:
        case cmFileReplace:
        case cmFileClear:
            // Outside a modal run these commands pass on without ending anything.
            if (state & sfModal) {
                endModal(event.message.command);
                clearEvent(event);
            }
            break;
        default:
            break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmFileDoubleClicked &&
               event.message.infoPtr) {
        // A copy: entering a directory replaces the list the entry lives in.
        TSearchRec rec = *static_cast<const TSearchRec*>(event.message.infoPtr);
        clearEvent(event);
        // The current wildcard is kept. cmFileOpen makes failures show an error box and moves the
        // focus to the list.
        if (rec.directory) {
            changeDirectory(normalizePath(directory + rec.name), wildCard, cmFileOpen);
        } else {
            fileName->data = cutText(rec.name, static_cast<size_t>(fileName->maxLen));
            fileName->selectAll(false);
            // As the default button would: Open in an open dialog, else OK.
            TEvent e = TEvent::command((dialogOptions & fdOpenButton) ? cmFileOpen : cmOK);
            putEvent(e);
        }
    }
}

void TFileDialog::invalid(const char* text) {
    messageBox(text, mfError | mfOKButton);
}

bool TFileDialog::changeDirectory(const std::string& dir, const std::string& wild,
                                  uint16_t command) {
    std::string d = withSlash(dir);
    if (!isDirectory(d) || chdir(d.c_str()) != 0) {
        // During cmFileInit (from setData) a bad directory fails silently.
        if (command != cmFileInit) invalid(kInvalidDirText);
        return false;
    }
    // Fields change only after chdir succeeds, so 'directory' always matches the process's
    // directory after a change.
    directory = d;
    wildCard = wild;
    fileName->data = cutText(wildCard, static_cast<size_t>(fileName->maxLen));
    // The argument is whether the line has the focus right now.
    fileName->selectAll((fileName->state & sfSelected) != 0);
    readDirectory();
    // After an interactive change the focus moves to the list. For cmFileInit it stays where the
    // caller put it.
    if (command != cmFileInit) fileList->select();
    return true;
}

bool TFileDialog::valid(uint16_t command) {
    if (!TDialog::valid(command)) return false;
    // Cancel, Clear, Help and any other command close the dialog without file checks.
    if (command != cmOK && command != cmFileOpen && command != cmFileReplace &&
        command != cmFileInit)
        return true;

    std::string path;
    getFileName(path);
    size_t slash = path.rfind('/');
    std::string dirPart = path.substr(0, slash + 1);
    std::string name = path.substr(slash + 1);
    // A wildcard relists that directory with that pattern. Returning false keeps the dialog open.
    if (isWild(name)) {
        changeDirectory(dirPart, name, command);
        return false;
    }
    if (isDirectory(path)) {
        changeDirectory(path, wildCard, command);
        return false;
    }
    // Setup never accepts a file, so only a wildcard or a directory has any effect here.
    if (command == cmFileInit) return false;
    if (!isDirectory(dirPart)) {
        invalid(kInvalidDirText);
        return false;
    }
    // NAME_MAX is the byte limit for one path component. Only a dialog with an Open button
    // requires an existing file; others accept a new name in an existing directory.
    if (name.size() > NAME_MAX || ((dialogOptions & fdOpenButton) && !exists(path))) {
        invalid(kInvalidFileText);
        return false;
    }
    // The history records the text as typed, not the resolved path.
    historyAdd(historyId, fileName->data);
    return true;
}

void TFileDialog::readDirectory() {
    fileList->readDirectory(directory, wildCard);
    // The pane's top row shows the directory and wildcard, so it must be redrawn whenever these
    // change.
    infoPane->drawView();
}
