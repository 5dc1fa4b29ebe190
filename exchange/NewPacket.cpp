#include "exchange/NewPacket.h"

#include "exchange/PacketContents.h"
#include "exchange/ReplyArchive.h"
#include "exchange/ScratchDirectory.h"
#include "frame/Commands.h"
#include "frame/PacketNameView.h"
#include "frame/StatusWindows.h"
#include "programs/ChildFrame.h"
#include "store/AreaList.h"
#include "store/Indexer.h"
#include "store/PacketState.h"
#include "store/SetupRecord.h"
#include "sys/CaseFile.h"
#include "sys/FileInDir.h"
#include "sys/SavedDirectory.h"
#include "sys/ZipDirectory.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/FileDialog.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string setting(const char (&field)[80]) {
    return std::string(field, strnlen(field, sizeof field));
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Moves the unpacked files from the private directory into the work directory: only regular
// files, and never over anything but a regular file (a directory or link of that name stays).
// What is not moved is added to 'leftOut'.
void moveIntoPlace(const std::string& privateDir, const std::string& workDir,
                   const std::vector<std::string>& names, std::vector<std::string>& leftOut) {
    for (const auto& name : names) {
        std::string from = privateDir + "/" + name;
        std::string to = workDir + "/" + name;
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0) continue; // not in the archive after all
        struct stat there {};
        bool blocked = ::lstat(to.c_str(), &there) == 0 && !S_ISREG(there.st_mode);
        if (!S_ISREG(st.st_mode) || blocked || ::rename(from.c_str(), to.c_str()) != 0)
            leftOut.push_back(name);
    }
}

// The directories of the setup as absolute paths, taken where the program stood: the file
// dialog moves the current directory.
struct Directories {
    std::string work;
    std::string download;
    std::string upload; // empty when not set
};

// Unpacks the chosen packet and indexes it; steps after the file dialog.
int unpackAndIndex(TApplication& app, const std::string& packet, const Directories& dirs,
                   int16_t& areaIndex, int16_t& msgIndex, void (*loadKillLists)()) {
    const std::string& work = dirs.work;
    // The archive is looked into before anything is removed: a file that is no packet costs
    // the previous packet nothing.
    std::vector<ZipEntry> entries;
    if (!readZipDirectory(packet, entries)) {
        if (errno != 0)
            messageBox(mfError | mfOKButton, "Unable to open %s\n%s", packet.c_str(),
                       systemErrorText(errno).c_str());
        else
            messageBox(mfError | mfOKButton, "%s\nis not a ZIP archive", packet.c_str());
        return 1;
    }
    PacketContents contents = choosePacketEntries(entries);
    bool hasAreas =
        std::any_of(contents.take.begin(), contents.take.end(),
                    [](const std::string& n) { return strcasecmp(n.c_str(), "AREAS") == 0; });
    if (!hasAreas) {
        messageBox(mfError | mfOKButton, "%s\nholds no AREAS file: it is not a SOUP packet",
                   packet.c_str());
        return 1;
    }

    TPacketState previous;
    if (loadPacketState(work, previous)) {
        removePacketFiles(*areaList, packetBookmarkPath(previous.packetName, work), work);
        freeAreaList();
    }

    if (packetNameView) packetNameView->setText(packet);
    std::string archive = replyArchivePath(packet, dirs.upload);
    if (::access(archive.c_str(), F_OK) == 0) {
        TRect r(0, 0, 42, 10);
        r.move((app.size.x - 42) / 2, (app.size.y - 10) / 2);
        std::string text = "A reply packet (" + archive +
                           ") from a previous download has been found. Select Yes to delete it, "
                           "to avoid sending these replies again.";
        if (messageBoxRect(r, text, mfWarning | mfYesButton | mfNoButton) == cmYes &&
            ::unlink(archive.c_str()) != 0)
            messageBox(mfError | mfOKButton, "Couldn't remove %s\n%s", archive.c_str(),
                       systemErrorText(errno).c_str());
    }

    // Unpacked first into a private directory of the work directory; only plain files are then
    // moved into place, so nothing the unpacker makes can reach anywhere else.
    std::string privateDir = makeScratchDirectory(work, ".kelvara-unpack");
    if (privateDir.empty()) {
        messageBox(mfError | mfOKButton, "Couldn't create directory %s",
                   (work + "/.kelvara-unpackXXXXXX").c_str());
        return 1;
    }
    ChildRequest request;
    request.argv = unpackerArguments(packet, contents.take, privateDir);
    request.cwd = dirs.download;
    int result = runChild(app, request);
    int err = errno;
    if (result >= 0) moveIntoPlace(privateDir, work, contents.take, contents.leftOut);
    removeScratchDirectory(privateDir);
    // Boxes that name files get room for a long path, more than a standard box has.
    auto wideBox = [&](int height) {
        TRect r(0, 0, 64, height);
        r.move((app.size.x - 64) / 2, (app.size.y - height) / 2);
        return r;
    };
    if (!contents.leftOut.empty())
        messageBoxRect(wideBox(12), leftOutText(contents.leftOut), mfWarning | mfOKButton);

    if (result == 1 &&
        messageBoxRect(wideBox(9),
                       "Warning, " + packet + " may not have uncompressed correctly\nContinue?",
                       mfConfirmation | mfYesButton | mfNoButton) == cmYes)
        result = 0;
    if (result == 0) {
        TDialog* window = static_cast<TDialog*>(app.validView(makeIndexingWindow()));
        if (window) TProgram::deskTop->insert(window);
        areaIndex = 0;
        msgIndex = 0;
        freeAreaList();
        areaList = new TAreaCollection();
        if (loadKillLists) loadKillLists();
        bookmarkPath = packetBookmarkPath(packet, work);
        bool indexed = indexPacket(*areaList, bookmarkPath, work, "AREAS") == 1;
        if (indexed) {
            if (packetNameView) packetNameView->setText(packet);
            // Without its state the packet could not be read: that counts as a failure.
            indexed = savePacketState(work, TPacketState{0, 0, packet});
        }
        if (window) window->close();
        if (!indexed) {
            result = 1;
        } else if (messageBox("Mail successfully unpacked. Delete packet file?",
                              mfConfirmation | mfYesButton | mfNoButton) == cmYes &&
                   ::unlink(packet.c_str()) != 0) {
            messageBox(mfError | mfOKButton, "Couldn't remove %s\n%s", packet.c_str(),
                       systemErrorText(errno).c_str());
        }
        freeAreaList();
    } else if (result == -1) {
        messageBox(mfError | mfOKButton, "Dos error with %s\n%s", "unzip",
                   systemErrorText(err).c_str());
    }
    return result;
}
} // namespace

void removePacketFiles(const TAreaCollection& areas, const std::string& bookmark,
                       const std::string& workDir) {
    struct stat workStat {};
    if (::stat(workDir.c_str(), &workStat) != 0) return;
    bool reported = false;
    auto remove = [&](const std::string& path, bool ownFile) {
        if (path.empty()) return;
        std::string name = nameOf(path);
        struct stat dirStat {};
        if (::stat(directoryOf(path).c_str(), &dirStat) != 0 || !sameFile(dirStat, workStat))
            return;
        if (!ownFile && isProgramFile(name)) return;
        std::string found = findFileNoCase(path);
        if (::unlink(found.c_str()) == 0 || errno == ENOENT || reported) return;
        reported = true;
        messageBox(mfError | mfOKButton, "Couldn't remove %s\n%s", found.c_str(),
                   systemErrorText(errno).c_str());
    };
    for (ccIndex i = 0; i < areas.getCount(); ++i) {
        const TAreaEntry* area = areas.entry(i);
        remove(area->msgPath, false);
        remove(area->idxPath, false);
    }
    remove(fileInDir("AREAS", workDir), false);
    remove(bookmark, true);
}

int newPacket(TApplication& app, int16_t& areaIndex, int16_t& msgIndex, void (*loadKillLists)()) {
    std::string workSetting = setting(setup.paths.workDir);
    if (workSetting.empty()) {
        messageBox(mfError | mfOKButton, "No work directory entered in setup");
        return 1;
    }
    if (!isDirectory(workSetting)) {
        if (messageBox(mfConfirmation | mfYesButton | mfNoButton,
                       "Work directory %s doesn't exist, creat now?", workSetting.c_str()) != cmYes)
            return 1;
        if (::mkdir(workSetting.c_str(), 0777) != 0) {
            messageBox(mfError | mfOKButton, "Couldn't create directory %s", workSetting.c_str());
            return 1;
        }
    }
    SavedDirectory saved;
    std::string downloadSetting = setting(setup.paths.downloadDir);
    if (downloadSetting.empty()) {
        messageBox(mfError | mfOKButton, "No download directory entered in setup");
        return 1;
    }
    std::string uploadSetting = setting(setup.paths.uploadDir);
    Directories dirs{absolutePath(workSetting), absolutePath(downloadSetting),
                     uploadSetting.empty() ? std::string() : absolutePath(uploadSetting)};
    if (::chdir(dirs.download.c_str()) != 0) {
        messageBox(mfError | mfOKButton, "Invalid directory %s in setup.\n%s",
                   downloadSetting.c_str(), systemErrorText(errno).c_str());
        return 1;
    }
    auto* dialog = static_cast<TFileDialog*>(
        app.validView(new TFileDialog("*.zip", "New Packet", "~N~ame", fdOpenButton, 0)));
    if (!dialog) return 1;
    dialog->helpCtx = hcNewPacketDialog;
    int result = 1;
    if (app.execView(dialog) != cmCancel) {
        std::string packet;
        dialog->getFileName(packet);
        // Back where the program stands before anything else runs: what reads the setup's
        // directories (the kill lists, for one) takes relative ones from here.
        saved.restore();
        result = unpackAndIndex(app, packet, dirs, areaIndex, msgIndex, loadKillLists);
    }
    destroy(dialog);
    return result;
}
