#include "exchange/ReplyArchive.h"

#include "exchange/PackedReplies.h"
#include "exchange/ScratchDirectory.h"
#include "frame/PacketNameView.h"
#include "frame/StatusWindows.h"
#include "programs/ChildFrame.h"
#include "replies/ReplyPacket.h"
#include "store/AreaList.h"
#include "store/PacketState.h"
#include "store/SetupRecord.h"
#include "sys/CaseFile.h"
#include "sys/DirectoryLock.h"
#include "sys/DirectorySync.h"
#include "sys/FileInDir.h"
#include "sys/SavedDirectory.h"
#include "sys/UploadLock.h"
#include "sys/ZipDirectory.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"
#include "ui/platform/Screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const replyFiles[] = {"REPLIES", "R0.MSG", "R1.MSG", "R2.MSG"};

std::string setting(const char (&field)[80]) {
    return std::string(field, strnlen(field, sizeof field));
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Gone from a directory that is still there: an upload directory that cannot be reached (media
// not mounted) says nothing about whether the archive was sent.
bool archiveGone(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string baseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Whether the archive holds exactly the names, in any order.
bool holdsExactly(const std::string& archive, std::vector<std::string> names) {
    std::vector<ZipEntry> entries;
    if (!readZipDirectory(archive, entries) || entries.size() != names.size()) return false;
    for (const ZipEntry& e : entries) {
        auto it = std::find(names.begin(), names.end(), e.name);
        if (it == names.end() || e.kind != ZipEntry::regular) return false;
        names.erase(it);
    }
    return true;
}
// Takes the upload directory's lock, waiting up to 'waitMs' while kelvara-sync holds it, with a
// window that says so meanwhile.
DirectoryLockResult lockUpload(DirectoryLock& lock, const std::string& dir, int waitMs) {
    DirectoryLockResult r = lock.acquire(dir, uploadLockName);
    if (r != DirectoryLockResult::busy) return r;
    TDialog* window = nullptr;
    if (TProgram::application && TProgram::deskTop) {
        window = static_cast<TDialog*>(TProgram::application->validView(makeWaitingWindow()));
        if (window) {
            TProgram::deskTop->insert(window);
            TScreen::flush();
        }
    }
    r = lock.acquireWaiting(dir, uploadLockName, waitMs);
    if (window) window->close();
    return r;
}

// Set while a packing waits because kelvara-sync held the upload directory.
bool packingPutOff = false;

// The packing of packReplies, waiting up to 'waitMs' for the upload directory; 'busyText' is
// said when kelvara-sync holds it all that time.
void packRepliesWaiting(int waitMs, const char* busyText);

} // namespace

std::string replyArchivePath(std::string_view packetName, std::string_view uploadDir) {
    std::string path(packetName);
    size_t slash = path.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot >= nameStart) path.erase(dot);
    path += ".REP";
    return uploadDir.empty() ? path : fileInDir(path, uploadDir);
}

bool replyArchiveName(std::string& path) {
    if (!packetNameView || packetNameView->getText().empty()) return false;
    path = replyArchivePath(packetNameView->getText(), setting(setup.paths.uploadDir));
    return true;
}

std::vector<std::string> packerArguments(const std::string& archive, const std::string& workDir) {
    std::vector<std::string> args{"zip", archive};
    for (const char* name : replyFiles) {
        std::string found = findFileNoCase(fileInDir(name, workDir));
        if (fileExists(found)) args.push_back(baseName(found));
    }
    return args;
}

void packReplies() {
    // The box is as wide as every message box: its text must fit four lines of 35 columns.
    packRepliesWaiting(uploadLockWaitMs, "kelvara-sync is busy with the reply archive\nReplies "
                                         "are zipped when you leave Kelvara");
}

void packRepliesBeforeEnd() {
    if (!packingPutOff) return;
    // A send holds the lock only while it reads or moves an archive: a minute is plenty.
    constexpr int endWaitMs = 60000;
    packRepliesWaiting(endWaitMs, "kelvara-sync is still busy with the reply archive\nReplies "
                                  "not zipped; they are zipped when your next reading ends");
}

namespace {
void packRepliesWaiting(int waitMs, const char* busyText) {
    std::string workDir = setting(setup.paths.workDir);
    if (!repliesChanged || !fileExists(findFileNoCase(fileInDir("REPLIES", workDir)))) return;
    std::string uploadDir = setting(setup.paths.uploadDir);
    if (uploadDir.empty()) {
        messageBox(mfError | mfOKButton, "No upload directory entered in setup");
        return;
    }
    std::string archive;
    if (!replyArchiveName(archive) && !areaList) {
        TPacketState state;
        loadPacketState(workDir, state);
        freeAreaList();
        if (packetNameView && !state.packetName.empty()) packetNameView->setText(state.packetName);
    }
    if (!replyArchiveName(archive)) {
        messageBox(mfError | mfOKButton,
                   "No previous packet found, load packet first\nUnable to zip up replies");
        return;
    }

    // zip runs in the work directory, so every path it is given must not depend on ours.
    archive = absolutePath(archive);
    // The new archive is made beside the old one: the same file system, so the rename into
    // place is atomic.
    size_t slash = archive.find_last_of('/');
    const std::string archiveDir = slash == 0 ? "/" : archive.substr(0, slash);
    // kelvara-sync must never take an archive half replaced, nor move one away while it is
    // packed again.
    DirectoryLock uploadLock;
    packingPutOff = lockUpload(uploadLock, archiveDir, waitMs) == DirectoryLockResult::busy;
    if (packingPutOff) {
        messageBox(busyText, mfError | mfOKButton);
        return;
    }
    std::string scratch = makeScratchDirectory(archiveDir, ".kelvara-zip");
    if (scratch.empty()) {
        messageBox(mfError | mfOKButton, "Unable to write to %s\n%s", archive.c_str(),
                   systemErrorText(errno).c_str());
        return;
    }
    std::string fresh = scratch + "/" + baseName(archive);
    ChildRequest request;
    request.argv = packerArguments(fresh, workDir);
    request.cwd = absolutePath(workDir);
    PackedReplies packed{archive, replyFileStamps(workDir)};
    // Every program of ours runs on a TApplication; packing needs no other argument.
    int result = runChild(*static_cast<TApplication*>(TProgram::application), request);
    int err = errno;
    if (result == -1) {
        messageBox(mfError | mfOKButton, "Dos error with %s\n%s", "zip",
                   systemErrorText(err).c_str());
    } else if (result == 0) {
        // What zip made must hold every reply file before it replaces the old archive.
        std::vector<std::string> members(request.argv.begin() + 2, request.argv.end());
        if (!holdsExactly(fresh, members)) {
            messageBox(mfError | mfOKButton, "Unable to zip up replies into %s", archive.c_str());
            result = 1;
        } else {
            // No record while the archive changes: a crash in between leaves the reply files
            // unmatched, so they are kept and packed again rather than dropped.
            removePackedRecord(workDir);
            if (::rename(fresh.c_str(), archive.c_str()) != 0) {
                messageBox(mfError | mfOKButton, "Unable to write to %s\n%s", archive.c_str(),
                           systemErrorText(errno).c_str());
                result = 1;
            } else {
                // The record below lets the reply files go once the archive has gone: a power
                // cut must not undo the archive's rename after the record was written.
                syncDirectory(archiveDir);
            }
        }
        if (result == 0) {
            // Without a record the files are never dropped; the next session packs them again.
            writePackedRecord(workDir, packed);
            repliesChanged = false;
            messageBox(mfInformation | mfOKButton, "Replies zipped into %s", archive.c_str());
        }
    }
    removeScratchDirectory(scratch);
}
} // namespace

void dropSentReplies() {
    std::string workDir = setting(setup.paths.workDir);
    std::vector<ReplyFileStamp> files = replyFileStamps(workDir);
    if (files.empty()) return;
    PackedReplies packed;
    if (readPackedRecord(workDir, packed) && packed.files == files) {
        // Exactly what went into that archive: once it has left, so have these replies.
        if (archiveGone(packed.archive)) {
            for (const ReplyFileStamp& f : files)
                ::unlink(fileInDir(f.name, workDir).c_str());
            removePackedRecord(workDir);
        }
        return;
    }
    // Never packed, or changed since the last packing (a packing that failed, or a crash before
    // the session end): keep them and pack them when this session ends.
    if (fileExists(findFileNoCase(fileInDir("REPLIES", workDir)))) repliesChanged = true;
}
