#include "reading/ReadingSession.h"

#include "exchange/ReplyArchive.h"
#include "frame/Commands.h"
#include "frame/PacketNameView.h"
#include "frame/StatusWindows.h"
#include "reading/AreaDialog.h"
#include "reading/FullScreenLayout.h"
#include "reading/MessageChange.h"
#include "reading/MsgListDialog.h"
#include "reading/MsgWindow.h"
#include "reading/SearchMessages.h"
#include "reading/SessionPicklists.h"
#include "reading/SortDialog.h"
#include "replies/ReplyPickLists.h"
#include "replies/UqwkCommands.h"
#include "store/AreaList.h"
#include "store/IndexReader.h"
#include "store/Indexer.h"
#include "store/Marks.h"
#include "store/MsgList.h"
#include "store/PacketState.h"
#include "store/SetupRecord.h"
#include "sys/FileInDir.h"
#include "ui/DeskTop.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"
#include "ui/platform/Screen.h"

#include "frame/MenuBars.h"
#include "replies/ReplyPacket.h"
#include "sys/CaseFile.h"
#include "sys/TextCut.h"

#include <algorithm>
#include <cstdint>
#include <unistd.h>
#include <vector>

int16_t readMode = readPacket;

namespace {
// The reading position is kept in 16 bits; an area longer than that resumes at its last place
// that fits rather than at a wrapped one.
int16_t storedPosition(int index) {
    return static_cast<int16_t>(std::clamp(index, 0, static_cast<int>(INT16_MAX)));
}

// The whole title of a message list is at most this many bytes; the frame shows what its width
// holds.
constexpr size_t listTitleSize = 255;

bool pending(TIndexEntry& entry) {
    return !(entry.flags & (msgRead | msgKilled));
}

const TAreaEntry& areaAt(const TAreaCollection& areas, int index) {
    return *areas.entry(index);
}

bool readable(const TAreaCollection& areas, int index) {
    return areaReadable(areaAt(areas, index));
}

void setBackgroundVisible(bool visible) {
    TDeskTop* desk = TProgram::deskTop;
    if (!desk || !desk->background) return;
    if (visible)
        desk->background->show();
    else
        desk->background->hide();
}

// While a session runs the empty spare menu bar stands in for the real one, so that no menu can
// be opened; the packet's name stays in front of whichever bar is shown.
class TMenuBarSwap {
  public:
    TMenuBarSwap() {
        TProgram* app = TProgram::application;
        TMenuBar* real = TProgram::menuBar;
        if (!app || !real || !spareMenuBar || real->owner != app || spareMenuBar->owner) return;
        real_ = real;
        exchange(real_, spareMenuBar);
    }
    ~TMenuBarSwap() {
        if (real_) exchange(spareMenuBar, real_);
    }
    TMenuBarSwap(const TMenuBarSwap&) = delete;
    TMenuBarSwap& operator=(const TMenuBarSwap&) = delete;

  private:
    static void exchange(TMenuBar* out, TMenuBar* in) {
        TProgram* app = TProgram::application;
        // The screen may have changed size while 'in' was put away.
        in->changeBounds(out->getBounds());
        app->remove(out);
        app->insert(in);
        if (packetNameView && packetNameView->owner == app) {
            app->remove(packetNameView);
            app->insert(packetNameView);
        }
    }
    TMenuBar* real_ = nullptr;
};

bool askStartOver() {
    return messageBox("You just read the last message in the packet, start over?",
                      mfConfirmation | mfYesButton | mfNoButton) == cmYes;
}

// The area whose message list is open, while it is.
struct TOpenArea {
    TMsgCollection* list = nullptr;
    int64_t runOffset = 0;
};
TOpenArea openArea;

struct TOpenAreaScope {
    TOpenAreaScope(TMsgCollection& list, int64_t run) { openArea = {&list, run}; }
    ~TOpenAreaScope() { openArea = {}; }
};

} // namespace

void storeOpenAreaMarks() {
    if (openArea.list) writeMarks(bookmarkPath, *openArea.list, openArea.runOffset);
}

std::string sessionBookmarkPath(int16_t mode) {
    switch (mode) {
    case 1:
        return findFileNoCase(fileInDir("savedmsg.bkm", setup.paths.foldersDir));
    case 2:
        return findFileNoCase(fileInDir("replymsg.bkm", setup.paths.workDir));
    default:
        return packetBookmarkPath(packetNameView ? packetNameView->getText() : std::string(),
                                  setup.paths.workDir);
    }
}

TAreaResult readArea(int areaIndex, int16_t& msgIndex, TAreaCollection& areas, TMsgCollection& list,
                     std::string_view titlePrefix) {
    TAreaResult result;
    TAreaEntry& area = *areas.entry(areaIndex);
    const int count = list.getCount();
    // Nothing to show: the list would have no message to focus.
    if (count == 0 || !TProgram::application || !TProgram::deskTop) return result;

    const std::string title =
        cutText(std::string(titlePrefix) + std::string(areaName(area)), listTitleSize);
    auto* dialog = static_cast<TMsgListDialog*>(
        TProgram::application->validView(new TMsgListDialog(title, list)));
    if (!dialog) return result;
    dialog->helpCtx = hcMsgList;

    int index = std::clamp<int>(msgIndex, 0, count - 1);
    msgIndex = storedPosition(index);
    dialog->list->focusItem(index);
    setBackgroundVisible(false);

    const bool standardStyle = setup.options.readingStyle == 0;
    int windowResult = msgResultList;
    int code = listLeave;
    while (index < count) {
        if (windowResult == msgResultList || standardStyle) {
            dialog->flags &= ~wfMove;
            fitToDesktop(*dialog);
            code = TProgram::deskTop->execView(dialog);
            if (code == listLeave) break;
        }
        windowResult = msgResultNext;
        index = dialog->list->focused;
        msgIndex = storedPosition(index);
        TIndexEntry& entry = *list.entry(index);

        bool leave = false;
        switch (code) {
        case listFind: {
            TAreaResult found = searchMessages(areaIndex, areas, list, area.msgPath);
            setBackgroundVisible(false);
            if (found.code == listDelete || found.code == listEdit || found.code == listSort) {
                result = found;
                leave = true;
            }
            code = listOpen;
            break;
        }
        case listDelete:
        case listEdit: {
            MessageChange done = code == listDelete ? deleteMessage(areas, areaIndex, entry)
                                                    : editMessage(areas, areaIndex, entry);
            if (done == MessageChange::declined) {
                code = listOpen;
            } else {
                result.code = code;
                result.changed = done == MessageChange::done;
                result.changedOffset = entry.offset;
                leave = true;
            }
            break;
        }
        case listSort:
            if (chooseSortOrder()) {
                result.code = listSort;
                leave = true;
            } else {
                code = listOpen;
            }
            break;
        default:
            if (code == listOpen || pending(entry)) {
                if (showMessage(dialog->title, area.msgPath, entry, index + 1, count, windowResult,
                                area.mail)) {
                    entry.flags |= msgRead;
                } else {
                    // The message stays unread: back to the list rather than offering it again.
                    windowResult = msgResultList;
                    setBackgroundVisible(false);
                }
            }
            break;
        }
        if (leave) {
            destroy(dialog);
            setBackgroundVisible(true);
            return result;
        }

        // Move on.
        if (windowResult == msgResultPrevious) {
            if (index > 0) --index;
        } else {
            while (index < count && !pending(*list.entry(index)))
                ++index;
        }
        msgIndex = storedPosition(index);
        if (index < count) dialog->list->focusItem(index);
    }
    result.code = code;
    destroy(dialog);
    setBackgroundVisible(true);
    return result;
}

void runReadingSession(TReadingPosition position, TAreaCollection& areas) {
    int16_t& areaIndex = position.areaIndex;
    int16_t& msgIndex = position.msgIndex;
    const int count = areas.getCount();
    if (count == 0) {
        areaIndex = 0;
        messageBox("No newsgroups in packet", mfInformation | mfOKButton);
        return;
    }
    bool anyMessage = false;
    for (int i = 0; i < count && !anyMessage; ++i)
        anyMessage = readable(areas, i);
    if (!anyMessage) {
        // Areas but not one message: nothing to choose, nothing to start over.
        areaIndex = 0;
        messageBox(readMode == 1   ? "No saved mail to read"
                   : readMode == 2 ? "No reply mail to read"
                                   : "The packet holds no messages",
                   mfInformation | mfOKButton);
        return;
    }
    areaIndex = static_cast<int16_t>(std::clamp<int>(areaIndex, 0, count - 1));
    if (!TProgram::application || !TProgram::deskTop) return;

    auto* chooser = static_cast<TAreaDialog*>(
        TProgram::application->validView(new TAreaDialog(areas, &msgIndex)));
    if (!chooser) return;
    chooser->helpCtx = hcAreaChooser;

    bookmarkPath = sessionBookmarkPath(readMode);
    loadSessionPicklists();
    loadReplyPickLists();
    startUqwkOrders();
    dropSentReplies();
    TMenuBarSwap swap;

    int lastListCode = listOpen;
    int lastChooserCode = listOpen;
    int lastArea = areaIndex;
    // Whether the chooser's focus was moved on past an area in this run (rather than
    // being where the session started or started over).
    bool movedOn = false;
    auto lastReadable = [&] {
        int i = count - 1;
        while (i >= 0 && !readable(areas, i))
            --i;
        return i;
    };

    while (areaIndex < count) {
        while (areaIndex < count && !readable(areas, areaIndex))
            ++areaIndex;
        if (areaIndex >= count) {
            // Only empty areas after this point.
            const int last = lastReadable();
            if (movedOn && last >= 0) {
                if (!askStartOver()) break;
                areaIndex = 0;
                msgIndex = 0;
                movedOn = false;
                continue;
            }
            areaIndex = static_cast<int16_t>(last >= 0 ? last : count - 1);
        }

        chooser->list->focusItemNum(areaIndex);
        chooser->flags &= ~wfMove;
        if (lastListCode != listSort) {
            fitToDesktop(*chooser);
            lastChooserCode = TProgram::deskTop->execView(chooser);
            if (lastChooserCode == cmCancel) {
                // Back to the area just left, so that the next reading starts there.
                if (movedOn) {
                    if (areaIndex > 0) --areaIndex;
                    while (areaIndex > 0 && !readable(areas, areaIndex))
                        --areaIndex;
                }
                break;
            }
        }

        const int chosen = chooser->list->focused;
        areaIndex = static_cast<int16_t>(chosen);
        TAreaEntry& area = *areas.entry(chosen);
        if (areaReadable(area) && lastChooserCode != cmYes) {
            const int64_t run = runOffset(areas, chosen);
            TMsgCollection list(30, 100);
            if (readIndex(list, area.idxPath, bookmarkPath, run, areaRunLength(area)) != 1 ||
                list.getCount() == 0) {
                // Passed over; the reason, if any, has been reported.
                lastListCode = listLeave;
            } else {
                if (chosen != lastArea) {
                    msgIndex = 0;
                    lastArea = chosen;
                }
                TAreaResult r;
                {
                    TOpenAreaScope open(list, run);
                    r = readArea(chosen, msgIndex, areas, list, "Newsgroup: ");
                }
                lastListCode = r.code;
                // A delete or an edit stored the marks before it changed the files, and moved
                // them with their messages: the list in memory belongs to the old file.
                const bool changed = (r.code == listDelete || r.code == listEdit) && r.changed;
                if (!changed) writeMarks(bookmarkPath, list, run);
            }
        }
        // A new order: the same area again, loaded in that order, without the chooser.
        if (lastListCode == listSort) continue;

        areaIndex = static_cast<int16_t>(chosen + 1);
        movedOn = true;
        if (areaIndex >= count && askStartOver()) {
            areaIndex = 0;
            msgIndex = 0;
            movedOn = false;
        }
    }
    destroy(chooser);
    freeSessionPicklists();
    freeReplyPickLists();
    finishUqwkOrders();
    if (repliesChanged) packReplies();
    // The real menu bar comes back as 'swap' ends.
}

void readStored(TReadingPosition position) {
    TAreaCollection areas(30, 100);
    // Without a folder list there is nothing to index, and nothing to report but that.
    const bool haveFolders =
        ::access(findFileNoCase(fileInDir("AREAS", setup.paths.foldersDir)).c_str(), F_OK) == 0;
    if (haveFolders && TProgram::application && TProgram::deskTop) {
        auto* window =
            static_cast<TDialog*>(TProgram::application->validView(makeIndexingWindow()));
        if (window) {
            TProgram::deskTop->insert(window);
            TScreen::flush();
            bookmarkPath = findFileNoCase(fileInDir("savedmsg.bkm", setup.paths.foldersDir));
            indexPacket(areas, bookmarkPath, setup.paths.foldersDir, "AREAS");
            window->close();
        }
    }
    if (areas.getCount() > 0) {
        readMode = 1;
        position.areaIndex = 0;
        position.msgIndex = 0;
        runReadingSession(position, areas);
    } else {
        messageBox("No saved mail to read", mfInformation | mfOKButton);
    }
}
