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
#include "store/Marks.h"
#include "store/PacketState.h"
#include "store/SetupRecord.h"
#include "sys/CaseFile.h"
#include "sys/DirectoryLock.h"
#include "sys/FileInDir.h"
#include "sys/SavedDirectory.h"
#include "sys/VisibleText.h"
#include "sys/WaitingPacket.h"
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

// The names that unzip did not leave in the private directory as regular files.
std::vector<std::string> missingEntries(const std::string& privateDir,
                                        const std::vector<std::string>& names) {
    std::vector<std::string> missing;
    for (const auto& name : names) {
        struct stat st {};
        if (::lstat((privateDir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            missing.push_back(name);
    }
    return missing;
}

// Moves the unpacked files from the private directory into the work directory, never over
// anything but a regular file (a directory or link of that name stays). Returns the names moved;
// the others are added to 'leftOut'.
std::vector<std::string> moveIntoPlace(const std::string& privateDir, const std::string& workDir,
                                       const std::vector<std::string>& names,
                                       std::vector<std::string>& leftOut) {
    std::vector<std::string> moved;
    for (const auto& name : names) {
        std::string from = privateDir + "/" + name;
        std::string to = workDir + "/" + name;
        struct stat there {};
        bool blocked = ::lstat(to.c_str(), &there) == 0 && !S_ISREG(there.st_mode);
        if (blocked || ::rename(from.c_str(), to.c_str()) != 0)
            leftOut.push_back(name);
        else
            moved.push_back(name);
    }
    return moved;
}

// The private directory of one unpacking, removed with everything in it on every path.
struct PrivateDirectory {
    std::string path;
    explicit PrivateDirectory(const std::string& work)
        : path(makeScratchDirectory(work, ".kelvara-unpack")) {}
    ~PrivateDirectory() {
        if (!path.empty()) removeScratchDirectory(path);
    }
};

// The directories of the setup as absolute paths, taken where the program stood: the file
// dialog moves the current directory.
struct Directories {
    std::string work;
    std::string download;
    std::string upload; // empty when not set
};

// Unpacks the chosen packet and indexes it; steps after the file dialog. Nothing of the previous
// packet is touched until the new one is unpacked whole in a private directory: a packet refused
// at any point leaves the previous one readable.
int unpackAndIndex(TApplication& app, const std::string& packet, const Directories& dirs,
                   int16_t& areaIndex, int16_t& msgIndex, void (*loadKillLists)()) {
    const std::string& work = dirs.work;
    // Boxes that name files get room for a long path, more than a standard box has.
    auto wideBox = [&](int height) {
        TRect r(0, 0, 64, height);
        r.move((app.size.x - 64) / 2, (app.size.y - height) / 2);
        return r;
    };
    auto refuse = [&](const std::string& why) {
        messageBoxRect(wideBox(10), why, mfError | mfOKButton);
        return 1;
    };
    // unzip echoes the name it is given; a name made to work the terminal is not handed on.
    if (hasControlBytes(packet))
        return refuse(visibleText(packet) +
                      "\nhas control characters in its name: rename it to unpack it");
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
    if (!contents.encrypted.empty())
        return refuse(packet + "\nis encrypted (" + nameList(contents.encrypted, 120) +
                      "): it cannot be unpacked");
    bool hasAreas =
        std::any_of(contents.take.begin(), contents.take.end(),
                    [](const std::string& n) { return strcasecmp(n.c_str(), "AREAS") == 0; });
    if (!hasAreas) {
        messageBox(mfError | mfOKButton, "%s\nholds no AREAS file: it is not a SOUP packet",
                   packet.c_str());
        return 1;
    }

    // Unpacked first into a private directory of the work directory, and checked there.
    PrivateDirectory unpacked(work);
    if (unpacked.path.empty()) {
        messageBox(mfError | mfOKButton, "Couldn't create directory %s",
                   (work + "/.kelvara-unpackXXXXXX").c_str());
        return 1;
    }
    ChildRequest request;
    request.argv = unpackerArguments(packet, contents.take, unpacked.path);
    request.cwd = dirs.download;
    int result = runChildFiltered(app, request);
    if (result == -1) {
        messageBox(mfError | mfOKButton, "Dos error with %s\n%s", "unzip",
                   systemErrorText(errno).c_str());
        return result;
    }
    if (result == 1 &&
        messageBoxRect(wideBox(9),
                       "Warning, " + packet + " may not have uncompressed correctly\nContinue?",
                       mfConfirmation | mfYesButton | mfNoButton) != cmYes)
        return result;
    if (result > 1) {
        refuse("Unable to unpack " + packet + "\nunzip ended with exit code " +
               std::to_string(result) + "; the previous packet is kept");
        return result;
    }
    std::vector<std::string> missing = missingEntries(unpacked.path, contents.take);
    if (!missing.empty())
        return refuse("Unable to unpack " + packet + "\nunzip did not unpack " +
                      nameList(missing, 120) + "; the previous packet is kept");

    // The new packet is sound: the one being read may now make way, when the user wants it to.
    if (!replacePacket(work)) return 1;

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

    // Only now does the previous packet make way for the new one.
    TPacketState previous;
    if (loadPacketState(work, previous)) {
        removePacketFiles(*areaList, packetBookmarkPath(previous.packetName, work), work);
        freeAreaList();
    }
    if (packetNameView) packetNameView->setText(packet);
    std::vector<std::string> moved =
        moveIntoPlace(unpacked.path, work, contents.take, contents.leftOut);
    if (!contents.leftOut.empty())
        messageBoxRect(wideBox(12), leftOutText(contents.leftOut), mfWarning | mfOKButton);

    TDialog* window = static_cast<TDialog*>(app.validView(makeIndexingWindow()));
    if (window) TProgram::deskTop->insert(window);
    areaIndex = 0;
    msgIndex = 0;
    freeAreaList();
    areaList = new TAreaCollection();
    if (loadKillLists) loadKillLists();
    bookmarkPath = packetBookmarkPath(packet, work);
    // The areas read only what the packet brought, and never the program's own files.
    bool corrupt = false;
    IndexOptions options;
    options.packetList = true;
    options.messageFiles = &moved;
    options.listCorrupt = &corrupt;
    bool indexed = indexPacket(*areaList, bookmarkPath, work, "AREAS", options) == 1;
    if (indexed) {
        if (packetNameView) packetNameView->setText(packet);
        // Without its state the packet could not be read: that counts as a failure.
        indexed = savePacketState(work, TPacketState{0, 0, packet});
    }
    if (window) window->close();
    result = 0;
    bool anyMessage = false;
    for (ccIndex i = 0; indexed && i < areaList->getCount(); ++i)
        anyMessage = anyMessage || areaReadable(*areaList->entry(i));
    if (!indexed) {
        result = 1;
    } else if (!anyMessage) {
        // Nothing to read: no success to call, and no reading to offer.
        result = 1;
        if (messageBoxRect(wideBox(9), packet + "\nholds no messages. Delete packet file?",
                           mfConfirmation | mfYesButton | mfNoButton) == cmYes &&
            ::unlink(packet.c_str()) != 0)
            messageBox(mfError | mfOKButton, "Couldn't remove %s\n%s", packet.c_str(),
                       systemErrorText(errno).c_str());
    } else if (corrupt) {
        // The areas before the damage can be read, but the packet is kept for getting the mail
        // again, and nothing calls the unpacking a success.
    } else if (messageBox("Mail successfully unpacked. Delete packet file?",
                          mfConfirmation | mfYesButton | mfNoButton) == cmYes &&
               ::unlink(packet.c_str()) != 0) {
        messageBox(mfError | mfOKButton, "Couldn't remove %s\n%s", packet.c_str(),
                   systemErrorText(errno).c_str());
    }
    freeAreaList();
    return result;
}
} // namespace

bool replacePacket(const std::string& workDir) {
    TPacketState current;
    if (!loadPacketState(workDir, current)) return true;
    const long unread = unreadMessages(*areaList, packetBookmarkPath(current.packetName, workDir));
    freeAreaList();
    return unread == 0 || messageBox(mfConfirmation | mfYesButton | mfNoButton | mfNoDefault,
                                     "%ld %s not read yet. Replace the packet?", unread,
                                     unread == 1 ? "message" : "messages") == cmYes;
}

void removePacketFiles(const TAreaCollection& areas, const std::string& bookmark,
                       const std::string& workDir) {
    struct stat workStat {};
    if (::stat(workDir.c_str(), &workStat) != 0) return;
    bool reported = false;
    // One reading of the work directory for all the names, however many areas there are.
    NoCaseDirectory files(workDir);
    auto remove = [&](const std::string& path, bool ownFile) {
        if (path.empty()) return;
        std::string name = nameOf(path);
        if (name.find('\0') != std::string::npos) return;
        struct stat dirStat {};
        if (::stat(directoryOf(path).c_str(), &dirStat) != 0 || !sameFile(dirStat, workStat))
            return;
        if (!ownFile && isProgramFile(name)) return;
        std::string found = files.findPath(path);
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
    // No fetch adds to a packet while it is chosen, unpacked and decided about. A download
    // directory no lock can be made in takes no packet from a fetch either.
    DirectoryLock downloadLock;
    if (downloadLock.acquireWaiting(dirs.download, downloadLockName, downloadLockWaitMs) ==
        DirectoryLockResult::busy) {
        messageBox(mfError | mfOKButton,
                   "kelvara-sync is adding to the packet in %s\nTry again in a moment",
                   downloadSetting.c_str());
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
        // Taken from now on: the next fetch starts a packet of its own, whatever is answered.
        if (!forgetWaitingPacket(dirs.download, packet)) {
            messageBox(mfError | mfOKButton, "Couldn't remove %s\n%s",
                       fileInDir(waitingPacketRecordName, dirs.download).c_str(),
                       systemErrorText(errno).c_str());
            destroy(dialog);
            return 1;
        }
        result = unpackAndIndex(app, packet, dirs, areaIndex, msgIndex, loadKillLists);
    }
    destroy(dialog);
    return result;
}
