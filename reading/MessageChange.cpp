/*
 * Deletes or rewrites one message of an area after asking the user, by having messageSplice
 * describe the change and applySplice carry it out on the area's files. Both commands ask first,
 * store the open area's marks, gather paths and kind through areaFiles, check the message file in
 * spliceOf and treat a negative count from applySplice as failure. editMessage copies the message
 * to a mkstemp file, runs the editor on it and splices in the result only when the text changed.
 * areaChanged then retitles the area with its new count and, for the packet's own area list, saves
 * the packet state file.
 */
#include "reading/MessageChange.h"

#include "frame/PacketNameView.h"
#include "programs/RunEditor.h"
#include "reading/ReadingSession.h"
#include "replies/ReplyPacket.h"
#include "store/AreaList.h"
#include "store/FileOps.h"
#include "store/Indexer.h"
#include "store/MessageRewrite.h"
#include "store/PacketState.h"
#include "store/SetupRecord.h"
#include "store/StoreReporter.h"
#include "sys/CaseFile.h"
#include "sys/FileInDir.h"
#include "sys/WholeFile.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool askYes(const char* question) {
    return messageBox(question, mfConfirmation | mfYesButton | mfNoButton) == cmYes;
}

bool areaFiles(TAreaCollection& areas, ccIndex areaIndex, TAreaFiles& files) {
    const TAreaEntry& area = *areas.entry(areaIndex);
    files.msgPath = area.msgPath;
    files.idxPath = area.idxPath;
    files.kind = areaKind(area.msgPath, readMode, setup.paths.workDir);
    files.bookmarkPath = bookmarkPath;
    files.runOffset = runOffset(areas, areaIndex);
    files.runLength = areaRunLength(area);
    // False when areaKind found no kind; the other fields are still filled, but the callers give
    // up.
    return files.kind != '\0';
}

void reportFile(const char* format, const std::string& path) {
    // errno is read before anything else can overwrite it; a zero errno gives an empty reason
    // line.
    int err = errno;
    messageBox(mfError | mfOKButton, format, path.c_str(), err ? std::strerror(err) : "");
}

std::optional<TSplice> spliceOf(const TAreaFiles& files, const TIndexEntry& entry,
                                const std::optional<std::string>& text) {
    const std::string path = findFileNoCase(files.msgPath);
    // Read and write access are checked on the name as found in any letter case, before the splice
    // is built.
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        reportFile("Unable to open %s\n%s", path);
        return std::nullopt;
    }
    std::optional<TSplice> s = messageSplice(files.msgPath, files.kind, entry, text);
    // The index no longer describes the file: it was changed behind the program's back.
    if (!s)
        messageBox(mfError | mfOKButton,
                   "%s file is corrupt or incompatible, select Restore Indexes from News Incoming "
                   "menu",
                   files.idxPath.c_str());
    return s;
}

bool readBytes(const std::string& path, int64_t offset, int64_t length, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // A file shorter than offset + length gives a short gcount and false. For example, a length of
    // 500 with only 300 bytes left after the offset fails.
    in.seekg(offset);
    out.resize(static_cast<size_t>(length));
    in.read(out.data(), length);
    return in.gcount() == length;
}

// The area after a change: its new count, and the files that keep counts up to date.
void areaChanged(TAreaCollection& areas, ccIndex areaIndex, long count) {
    TAreaEntry& area = *areas.entry(areaIndex);
    area.title = areaTitle(count, std::string(areaName(area)));
    // With no messages left, the area keeps no index path.
    if (count == 0) area.idxPath.clear();
    if (readMode == 2) repliesChanged = true;
    // The counts in the packet state file place the marks of every later area.
    // The reading position stays as the file has it; the reading saves its own when it ends.
    if (readMode == 0 && &areas == areaList) {
        // The state starts from the packet name on screen and is then filled from the state file
        // when that file can be read. The stored area list is read only to be thrown away.
        TPacketState state;
        if (packetNameView) state.packetName = packetNameView->getText();
        const std::string path = findFileNoCase(fileInDir("KELVARA.DAT", setup.paths.workDir));
        std::string bytes;
        TAreaCollection stored;
        if (readWholeFile(path, bytes)) readPacketState(bytes, path, state, stored);
        savePacketState(setup.paths.workDir, state);
    }
}

// Removes the temporary file of an edit whatever way the edit ends.
struct TempFile {
    std::string path;
    ~TempFile() {
        // An empty path means mkstemp never succeeded, so there is nothing to remove.
        if (!path.empty()) ::unlink(path.c_str());
    }
};
} // namespace

char areaKind(const std::string& msgPath, int16_t mode, const std::string& workDir) {
    // Any mode other than 0 needs no AREAS lookup.
    if (mode != 0) return 'b';
    std::string list = findFileNoCase(fileInDir("AREAS", workDir));
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        reportFile("Unable to read %s file\n%s", list);
        return '\0';
    }
    // The message file is the line's prefix with ".msg", in whatever letter case it has.
    const std::string file = lowerCase(msgPath.substr(msgPath.find_last_of('/') + 1));
    std::string line;
    while (std::getline(in, line)) {
        std::optional<AreasLine> fields = splitAreasLine(line);
        // Lines that do not split, or that have no kind, are skipped rather than treated as
        // corrupt.
        if (!fields || fields->kind.empty()) continue;
        if (lowerCase(std::string(fields->prefix) + ".msg") == file) return fields->kind[0];
    }
    // Reached when no line names the file, including when AREAS is empty.
    messageBox("AREAS file corrupt, Restore news pointers and get mail again",
               mfError | mfOKButton);
    return '\0';
}

MessageChange deleteMessage(TAreaCollection& areas, ccIndex areaIndex, TIndexEntry& entry) {
    if (!askYes("Are you sure you want to delete the message selected?"))
        return MessageChange::declined;
    storeOpenAreaMarks();
    TAreaFiles files;
    if (!areaFiles(areas, areaIndex, files)) return MessageChange::failed;
    std::optional<TSplice> splice = spliceOf(files, entry, std::nullopt);
    if (!splice) return MessageChange::failed;
    // A negative count means applySplice failed; otherwise it is the area's new message count.
    long count = applySplice(files, *splice, ChangeReport::deleting);
    if (count < 0) return MessageChange::failed;
    areaChanged(areas, areaIndex, count);
    return MessageChange::done;
}

MessageChange editMessage(TAreaCollection& areas, ccIndex areaIndex, TIndexEntry& entry) {
    if (!askYes("Are you sure you want to edit the message selected?"))
        return MessageChange::declined;
    // Declared outside the block so that every return below, including the early failures, unlinks
    // the temporary file.
    TempFile temp;
    {
        // mkstemp rewrites the six X's in place, so the name must be a writable buffer; the file
        // goes in the current directory.
        std::string name = "tempXXXXXX";
        int fd = ::mkstemp(name.data()); // O_CREAT | O_EXCL: never a file of another run
        if (fd < 0) {
            messageBox("Unable to create a temporary file to edit message", mfError | mfOKButton);
            return MessageChange::failed;
        }
        temp.path = name;
        std::string original;
        const std::string msgPath = findFileNoCase(areas.entry(areaIndex)->msgPath);
        // A message that cannot be read whole at its indexed offset and length fails before the
        // editor starts.
        if (!readBytes(msgPath, entry.offset, entry.lengthValue(), original)) {
            ::close(fd);
            reportFile("Unable to open %s\n%s", msgPath);
            return MessageChange::failed;
        }
        // Lines go to the editor with the line ends of this system, as the file holds them.
        bool ok = true;
        // Loops until every byte is written and retries on EINTR. A write of zero bytes counts as
        // a failure, so the loop cannot spin.
        for (size_t done = 0; ok && done < original.size();) {
            ssize_t n = ::write(fd, original.data() + done, original.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
        // A failed close is treated like a failed write.
        if (::close(fd) != 0) ok = false;
        if (!ok) {
            reportFile("Unable to write to %s\n%s", temp.path);
            return MessageChange::failed;
        }
        // The marks are stored before the editor takes over the screen.
        storeOpenAreaMarks();
        auto* app = dynamic_cast<TApplication*>(TProgram::application);
        // A missing TApplication or a failed editor run ends the edit; TempFile still removes the
        // copy.
        if (!app || !runEditor(*app, temp.path)) return MessageChange::failed;
        // The edited text is brought back to plain newlines with no Ctrl-Z before the comparison,
        // so those additions alone do not count as a change.
        crlfToLf(temp.path);
        stripCtrlZ(temp.path);
        std::string text;
        if (!readWholeFile(temp.path, text)) {
            reportFile("Unable to open %s\n%s", temp.path);
            return MessageChange::failed;
        }
        // Left as it was: nothing to change.
        if (text == original) return MessageChange::done;

        TAreaFiles files;
        if (!areaFiles(areas, areaIndex, files)) return MessageChange::failed;
        // The splice is built from the message file as it stands after the editor returns.
        std::optional<TSplice> splice = spliceOf(files, entry, text);
        if (!splice) return MessageChange::failed;
        long count = applySplice(files, *splice, ChangeReport::editing);
        if (count < 0) return MessageChange::failed;
        // The entry's length becomes the new text's byte count; an edit from 812 to 790 bytes sets
        // "790", and the offset is left unchanged.
        entry.setLength(std::to_string(text.size()));
        areaChanged(areas, areaIndex, count);
    }
    return MessageChange::done;
}
