/*
 * Carries out Save Message for a message window. saveMessage builds a TSaveDialog over the
 * session's folder list, or over one read just for this save, fills its line with
 * offeredFolderName and runs it. "Save to File" hands the message to saveOrPrint, while OK appends
 * it to the named folder through appendToFolder. Either success sets msgSaved on the window's
 * index entry. lastFolderName carries the entered name from one save to the next.
 */
#include "reading/SaveMessage.h"

#include "frame/Commands.h"
#include "frame/PickButton.h"
#include "frame/StatusWindows.h"
#include "reading/FolderList.h"
#include "reading/MsgViewer.h"
#include "reading/MsgWindow.h"
#include "reading/SaveOrPrint.h"
#include "store/AreaList.h"
#include "store/MsgLines.h"
#include "store/SetupRecord.h"
#include "sys/WholeFile.h"
#include "ui/Button.h"
#include "ui/DeskTop.h"
#include "ui/InputLine.h"
#include "ui/Label.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

// Kept between saves. saveMessage writes the offered name here before setData and reads the
// entered name back after the dialog closes.
char lastFolderName[81] = {};

namespace {
// The folder line is given the size of lastFolderName, the buffer that setData and getData move.
// saveMessage still forces its last byte to NUL after getData.
constexpr int folderNameBytes = sizeof lastFolderName;

} // namespace

TSaveDialog::TSaveDialog(TFolderList* folders) : TDialog(TRect(15, 4, 65, 19), "Save Message") {
    options |= ofCentered;
    folderLine = new TInputLine(TRect(4, 3, 44, 4), folderNameBytes);
    folderLine->helpCtx = hcSaveFolder;
    insert(folderLine);
    auto* pick = new TPickButton(TRect(44, 3, 47, 4), folderLine, folders);
    pick->helpCtx = hcSavePickList;
    insert(pick);
    insert(new TLabel(TRect(3, 2, 18, 3), "Save to Folder", folderLine));
    auto* toFile = new TButton(TRect(29, 5, 45, 7), "Save to File", cmYes, bfNormal);
    toFile->helpCtx = hcSaveFile;
    insert(toFile);
    auto* cancel = new TButton(TRect(29, 8, 40, 10), "Cancel", cmCancel, bfNormal);
    cancel->helpCtx = hcCancelButton;
    insert(cancel);
    auto* ok = new TButton(TRect(29, 11, 40, 13), "O~K~", cmOK, bfDefault);
    ok->helpCtx = hcOKButton;
    insert(ok);
    // The folder line takes the focus first, so a typed name followed by Enter saves to a folder,
    // because OK is the default button.
    folderLine->select();
}

std::string offeredFolderName(const std::string& title, TFolderList& folders) {
    // Only a title with a colon can name an area. For example, "News: Linux" has its colon at 4,
    // substr gives " Linux", and erase drops that first character, leaving "Linux". That name is
    // offered only when findName finds a folder with it.
    size_t colon = title.find(':');
    if (colon != std::string::npos) {
        std::string area = title.substr(colon + 1);
        if (!area.empty()) area.erase(0, 1);
        if (folders.findName(area) >= 0) return area;
    }
    // Otherwise the last entered name is offered, read with strnlen so the read stays inside the
    // array even without a NUL.
    return std::string(lastFolderName, strnlen(lastFolderName, sizeof lastFolderName));
}

bool appendToFolder(TMsgViewer& viewer, const std::string& folderPath) {
    // Without a loaded message or index entry there is nothing to copy, and EINVAL reports it.
    if (!viewer.lines || !viewer.lines->entry) {
        errno = EINVAL;
        return false;
    }
    const std::string& msgPath = viewer.lines->path;
    const int64_t offset = viewer.lines->entry->offset;
    const int64_t length = viewer.lines->entry->lengthValue();
    // The file is opened without O_APPEND: the end is sought explicitly below and checked against
    // the size fstat gave.
    int out = ::open(folderPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (out < 0) return false;
    int in = ::open(msgPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        // errno is saved because close and messageBox can change it, and it is restored for the
        // caller.
        int err = errno;
        ::close(out);
        messageBox(mfError | mfOKButton, "Unable to open %s\n%s", msgPath.c_str(),
                   std::strerror(err));
        errno = err;
        return false;
    }
    // before is the folder's size at open. It is both the position the record must start at and
    // the length the file is cut back to on failure.
    struct stat st {};
    bool ok = ::fstat(out, &st) == 0;
    const off_t before = st.st_size;
    // One buffer as large as the message, halved while memory is short.
    size_t size = static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(length, 1), 65535));
    std::unique_ptr<char[]> buf;
    // new(nothrow) gives null instead of throwing. For example, a 200000-byte message starts at
    // 65535, then tries 32767, 16383 and so on down to a last try at 255.
    while (!(buf.reset(new (std::nothrow) char[size]), buf) && size > 256)
        size /= 2;
    if (!buf) {
        messageBox("Not enough memory", mfError | mfOKButton);
        ok = false;
        errno = ENOMEM;
    }
    // This is the record head. For example, a length of 300 gives the bytes 00 00 01 2C.
    const unsigned char head[4] = {
        static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
        static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    // The seek must land exactly at 'before'. A file that grew since fstat fails the save rather
    // than being written at another place.
    if (ok)
        ok = ::lseek(out, 0, SEEK_END) == before &&
             writeAll(out, std::string_view(reinterpret_cast<const char*>(head), 4));
    // The copy goes in buffer-sized pieces with pread at offset+done, so the file position of 'in'
    // never matters. A read interrupted by a signal is retried, and an early end of the message
    // file becomes EIO.
    for (int64_t done = 0; ok && done < length;) {
        size_t n =
            static_cast<size_t>(std::min<int64_t>(length - done, static_cast<int64_t>(size)));
        ssize_t r = ::pread(in, buf.get(), n, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = EIO;
            ok = false;
            break;
        }
        ok = writeAll(out, std::string_view(buf.get(), static_cast<size_t>(r)));
        done += r;
    }
    // Success requires fsync to pass as well as every write.
    if (ok && ::fsync(out) != 0) ok = false;
    int err = errno;
    // A message written in part is taken out again, so that the folder's lengths stay true.
    if (!ok && ::ftruncate(out, before) != 0) {}
    // A failed close counts only when all else went well, so an earlier error stays the one
    // reported in errno.
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    ::close(in);
    errno = err;
    return ok ? 1 : 0;
}

void saveMessage(TMsgWindow& window) {
    if (!TProgram::application || !TProgram::deskTop) return;
    // Outside a session (or before its lists are loaded) the list is read for this save.
    std::unique_ptr<TFolderList> own;
    // folderList is the session's list. When it is null, a list is read from
    // setup.paths.foldersDir and freed when this save returns.
    TFolderList* folders = folderList;
    if (!folders) {
        own = std::make_unique<TFolderList>(setup.paths.foldersDir);
        folders = own.get();
    }
    auto* dialog =
        static_cast<TSaveDialog*>(TProgram::application->validView(new TSaveDialog(folders)));
    if (!dialog) return;
    std::string offered = offeredFolderName(window.title, *folders);
    // snprintf cuts the offered name to 80 bytes and ends it with a NUL before setData hands it to
    // the dialog.
    std::snprintf(lastFolderName, sizeof lastFolderName, "%s", offered.c_str());
    dialog->setData(lastFolderName);
    dialog->helpCtx = hcSaveDialog;
    const uint16_t code = TProgram::deskTop->execView(dialog);
    // The window's index entry gets msgSaved after either kind of successful save.
    TIndexEntry& entry = *window.entry;

    if (code == cmYes) {
        if (saveOrPrint(*window.viewer, window.msgPath, entry.offset, entry.lengthValue(), false))
            entry.flags |= msgSaved;
    } else if (code == cmOK) {
        TimeOfDay since;
        TDialog* status = showStatusWindow(makeSavingWindow(), since);
        if (status) {
            // The name is read back only once the status window is up. The last byte is forced to
            // NUL before the string is built from it.
            dialog->getData(lastFolderName);
            lastFolderName[sizeof lastFolderName - 1] = '\0';
            std::string name(lastFolderName);
            // No name, no folder: an empty line saves nothing.
            if (name.find_first_not_of(' ') != std::string::npos) {
                // insertText gives the folder's index, or a negative value, in which case nothing
                // is appended. saveList runs in both cases.
                ccIndex at = folders->insertText(name);
                folders->saveList();
                if (at >= 0) {
                    std::string path = folders->folderPath(at);
                    if (appendToFolder(*window.viewer, path)) {
                        entry.flags |= msgSaved;
                    } else {
                        int err = errno;
                        messageBox(mfError | mfOKButton, "Unable to save to %s\n%s", path.c_str(),
                                   std::strerror(err));
                    }
                }
            }
            closeStatusWindow(status, since);
        }
    }
    // The dialog was run with execView and is destroyed here whatever button ended it.
    destroy(dialog);
}
