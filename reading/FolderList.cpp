/*
 * Holds the folder list as AREAS lines kept as strings in the picklist, each line's leading number
 * naming that folder's NNNNNNN.MSG file in foldersDir. loadList reads the file through readItem,
 * which drops damaged lines and repeated numbers. insertText, putItem and deleteItem change the
 * lines in memory, and saveList writes them all back in one atomic rewrite. Deleting can first
 * append the folder's file to a text file the user picks. The session's single list lives in
 * folderList, made by loadFolderList and freed by freeFolderList.
 */
#include "reading/FolderList.h"

#include "store/FileOps.h"
#include "store/Indexer.h"
#include "store/SetupRecord.h"
#include "sys/AtomicFile.h"
#include "sys/CaseFile.h"
#include "sys/FileInDir.h"
#include "sys/TextCut.h"
#include "sys/WholeFile.h"
#include "ui/DeskTop.h"
#include "ui/FileDialog.h"
#include "ui/Memory.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

TFolderList* folderList = nullptr;

namespace {
// The history list number given to the Save Folder file dialog.
constexpr uint8_t folderHistory = 30;

std::string cutName(std::string name) {
    for (char& c : name)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return cutText(name, TFolderList::maxName);
}

std::string folderLine(long number, const std::string& name, std::string_view kind) {
    char prefix[16];
    // %07ld pads to seven digits, so 5 gives "0000005", the same form folderPath uses for the .MSG
    // name.
    std::snprintf(prefix, sizeof prefix, "%07ld", number);
    return std::string(prefix) + "\t" + name + "\t" + std::string(kind);
}

void reportFile(const char* format, const std::string& path, int err) {
    messageBox(mfError | mfOKButton, format, path.c_str(), std::strerror(err));
}

// Appends the folder's file to 'target' byte for byte. A failure is reported and cuts 'target'
// back to what it held. A folder without a file has nothing to add.
bool appendFolderTo(const std::string& target, const std::string& folderFile) {
    int in = ::open(folderFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (errno == ENOENT) return true;
        reportFile("Unable to open %s\n%s", folderFile, errno);
        return false;
    }
    // O_APPEND adds to an existing text file instead of replacing it; the 0666 mode is narrowed by
    // the umask.
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (out < 0) {
        reportFile("Unable to open %s\n%s", target, errno);
        ::close(in);
        return false;
    }
    struct stat st {};
    ::fstat(out, &st);
    // The target's size before the copy is the point that a failed copy is cut back to.
    const off_t before = st.st_size;
    char buf[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        // An interrupted read is retried; 0 is the end of the folder's file and a negative count
        // is a read error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write of 0 bytes counts as a failure, so the loop cannot spin on it.
            ok = w > 0;
            if (ok) done += w;
        }
        if (!ok) break;
    }
    // errno is kept here, before fsync and close can overwrite it; a 0 is reported as EIO.
    int err = errno;
    // The appended bytes must reach the disk before the copy counts as done.
    if (ok && ::fsync(out) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok && ::ftruncate(out, before) != 0) {}
    ::close(out);
    ::close(in);
    if (!ok) reportFile("Unable to write to %s\n%s", target, err ? err : EIO);
    return ok;
}

// Asks for a text file and appends the folder's file to it. False when the user cancelled or
// the copy failed.
bool saveFolderToFile(const std::string& folderFile) {
    if (!TProgram::application || !TProgram::deskTop) return false;
    // The working directory at the start is restored once the dialog is gone, wherever the dialog
    // moved it.
    char here[4096];
    const bool haveHere = ::getcwd(here, sizeof here) != nullptr;
    auto* dialog = static_cast<TFileDialog*>(TProgram::application->validView(new TFileDialog(
        "*.txt", "Save Folder to file", "~S~ave folder as", fdOKButton, folderHistory)));
    if (!dialog) return false;
    bool saved = false;
    if (TProgram::deskTop->execView(dialog) != cmCancel) {
        std::string name;
        dialog->getFileName(name);
        stripCtrlZ(name);
        saved = appendFolderTo(name, folderFile);
    }
    // The dialog is destroyed on OK and on cancel alike, after its file name has been taken.
    destroy(dialog);
    if (haveHere) changeDir(here);
    return saved;
}
} // namespace

TFolderList::TFolderList(const std::string& aFoldersDir)
    : TPickList(findFileNoCase(fileInDir("AREAS", aFoldersDir)), 15, 15, DeferLoad{}),
      foldersDir(aFoldersDir) {
    loadList();
}

TFolderList::~TFolderList() {
    shutDown();
}

const std::string& TFolderList::line(ccIndex i) {
    // A missing entry yields this static empty string, so callers always get a reference.
    static const std::string none;
    auto* s = static_cast<std::string*>(at(i));
    return s ? *s : none;
}

std::string TFolderList::itemText(ccIndex i) {
    const std::string& l = line(i);
    std::optional<AreasLine> fields = splitAreasLine(l);
    // A line that splitAreasLine cannot split shows as its text up to the first newline.
    if (!fields) return l.substr(0, l.find('\n'));
    return std::string(fields->name);
}

long TFolderList::folderNumber(ccIndex i) {
    const std::string& l = line(i);
    // Only a line that starts with a digit has a number; strtol reads the leading digits, so
    // "0000012\tName" gives 12.
    if (l.empty() || l[0] < '0' || l[0] > '9') return -1;
    return std::strtol(l.c_str(), nullptr, 10);
}

std::string TFolderList::folderPath(ccIndex i) {
    char name[24];
    std::snprintf(name, sizeof name, "%07ld.MSG", folderNumber(i));
    return findFileNoCase(fileInDir(name, foldersDir));
}

ccIndex TFolderList::findName(const std::string& name) {
    // Names are compared exactly, letter case included, and the first of equal names wins.
    for (ccIndex i = 0; i < count; ++i)
        if (itemText(i) == name) return i;
    return -1;
}

void TFolderList::putItem(ccIndex i, std::string name) {
    // An index outside 0 to count - 1 makes this a no-op.
    if (!validIndex(i, count - 1)) return;
    const std::string& old = line(i);
    std::optional<AreasLine> fields = splitAreasLine(old);
    // A line whose fields cannot be split gets the default kind "Bn\n", which also ends the line.
    std::string kind = fields ? std::string(fields->kind) : std::string("Bn\n");
    // The old number is kept, so the folder's .MSG file stays with it under the new name.
    atPut(i, new std::string(folderLine(folderNumber(i), cutName(std::move(name)), kind)));
}

ccIndex TFolderList::insertText(std::string name) {
    name = cutName(std::move(name));
    // An existing folder of the same name is returned instead of adding a second one.
    if (ccIndex found = findName(name); found >= 0) return found;
    // The lowest number no folder has; in a list kept in number order that is the first
    // position whose number differs from it.
    std::set<long> used;
    for (ccIndex i = 0; i < count; ++i)
        used.insert(folderNumber(i));
    // Example: with numbers 0, 1 and 3 in use this yields 2, and the position loop below stops
    // before the folder numbered 3.
    long number = 0;
    while (used.count(number))
        ++number;
    ccIndex at = 0;
    // Placed before the first folder with a higher number, so a list sorted by number stays
    // sorted.
    while (at < count && folderNumber(at) < number)
        ++at;
    auto* s = new std::string(folderLine(number, name, "Bn\n"));
    atInsert(at, s);
    return at;
}

void TFolderList::loadList() {
    freeAll();
    std::string bytes;
    // A missing or unreadable AREAS leaves the list empty after freeAll.
    if (!readWholeFile(path, bytes)) return;
    std::string_view rest(bytes);
    // Reading stops at the end of the bytes or when memory runs low, keeping the folders read so
    // far.
    while (readItem(rest) && !lowMemory()) {}
}

bool TFolderList::readItem(std::string_view& in) {
    std::string l;
    if (!readPickLine(in, l)) return false;
    // A damaged line names no file of its own: one without a number would share -1 with other
    // damaged lines and have messages saved to it land in a file no list names; one whose
    // number an earlier line has ("0" and "00") would mix two folders in one file.
    std::optional<AreasLine> fields = splitAreasLine(l);
    // The prefix must be 1 to 9 digits; nine digits stay below the range of a long, so strtol
    // cannot overflow.
    if (!fields || fields->prefix.empty() || fields->prefix.size() > 9 ||
        fields->prefix.find_first_not_of("0123456789") != std::string_view::npos)
        return true;
    const long number = std::strtol(std::string(fields->prefix).c_str(), nullptr, 10);
    // A number already in the list marks a repeat, and the line is skipped.
    for (ccIndex i = 0; i < count; ++i)
        if (folderNumber(i) == number) return true;
    // Lines are kept with their newline, because writeItem appends them to the file unchanged.
    auto* s = new std::string(l + "\n");
    // A string the list refuses (a negative index) is freed here.
    if (insert(s) < 0) delete s;
    return true;
}

void TFolderList::writeItem(ccIndex i, std::string& out) {
    out += line(i);
}

bool TFolderList::saveList() {
    std::string bytes;
    // Each line already ends in a newline, so joining them gives the file's bytes.
    for (ccIndex i = 0; i < count; ++i)
        writeItem(i, bytes);
    WriteResult result = writeFileAtomically(path, bytes);
    if (result == WriteResult::ok) return true;
    // createFailed selects the "Couldn't save" message; every other failure is reported as a write
    // failure.
    reportFile(result == WriteResult::createFailed ? "Couldn't save to %s\n%s"
                                                   : "Unable to write to %s\n%s",
               path, errno);
    return false;
}

void TFolderList::deleteItem(ccIndex i) {
    if (!validIndex(i, count - 1)) return;
    const std::string file = folderPath(i);
    const uint16_t answer = messageBox("Save folder to file before deleting it?",
                                       mfConfirmation | mfYesButton | mfNoButton);
    // Closing the question is no answer: the folder stays.
    if (answer != cmYes && answer != cmNo) return;
    // When the user answers Yes but the save is cancelled or fails, the folder and its file stay.
    if (answer == cmYes && !saveFolderToFile(file)) return;
    // A file that is already gone (ENOENT) does not stop the folder from leaving the list.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        // Kept in the list: a new folder of its number would take its messages over.
        reportFile("Couldn't remove %s\n%s", file, errno);
        return;
    }
    // Only the list in memory changes; AREAS changes only when saveList runs.
    atFree(i);
}

void loadFolderList() {
    freeFolderList();
    // A list from an earlier session is freed first, so at most one exists at a time.
    folderList = new TFolderList(setup.paths.foldersDir);
}

void freeFolderList() {
    delete folderList;
    folderList = nullptr;
}
