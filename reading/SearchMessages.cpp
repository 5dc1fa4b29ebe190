// The message list's Find: the "Search Messages" dialog, the search with its status window, and
// the list of matches.
#include "frame/Commands.h"
#include "frame/Spinner.h"
#include "frame/StatusWindows.h"
#include "reading/MessageSearch.h"
#include "reading/ReadingSession.h"
#include "reading/SearchDialog.h"
#include "reading/SessionPicklists.h"
#include "store/AreaList.h"
#include "store/MsgList.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"
#include "ui/DeskTop.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"
#include "ui/platform/Screen.h"

#include <memory>

namespace {
// The keys last searched for, offered again by the next Find of the run.
TSearchRecord lastSearch;

// How many messages are tested between two ticks of the busy indicator.
constexpr ccIndex tickEvery = 256;

// The list of matches holds the area list's own entries: it lets go of them, never frees them.
struct THitList : TMsgCollection {
    THitList() : TMsgCollection(30, 20) {}
    ~THitList() override { removeAll(); }
    void append(TIndexEntry* e) { atInsert(count, e); }
};

// The session's list, or one loaded here when Find runs without a session.
TPickList* listOrOwn(TPickList* list, std::unique_ptr<TPickList>& own, int k) {
    if (list) return list;
    own = std::make_unique<TPickList>(pickListPath(setup.paths.workDir, k), 15, 15);
    return own.get();
}
} // namespace

TAreaResult searchMessages(int areaIndex, TAreaCollection& areas, TMsgCollection& list,
                           const std::string& msgPath) {
    TAreaResult result;
    result.code = listNotShown;
    if (!TProgram::application || !TProgram::deskTop) return result;

    std::unique_ptr<TPickList> own[3];
    auto* dialog = static_cast<TSearchDialog*>(TProgram::application->validView(new TSearchDialog(
        listOrOwn(searchTextList, own[0], 1), listOrOwn(searchSubjectList, own[1], 2),
        listOrOwn(searchAuthorList, own[2], 3))));
    if (!dialog) return result;
    dialog->setRecord(lastSearch);
    const uint16_t end = TProgram::deskTop->execView(dialog);
    if (end != cmCancel) lastSearch = dialog->record();
    destroy(dialog);
    if (end == cmCancel) return result;

    auto* status = static_cast<TDialog*>(TProgram::application->validView(makeSearchingWindow()));
    if (!status) return result;
    // A busy indicator of its own, so that a long search shows it is working.
    auto* spinner = new TSpinner(TRect(22, 4, 23, 5));
    status->insert(spinner);
    TProgram::deskTop->insert(status);
    TScreen::flush();

    THitList hits;
    {
        TMessageSearch search(lastSearch);
        if (search.hasTextKeys() && !search.open(msgPath)) {
            status->close();
            return result;
        }
        const std::vector<bool> hit = search.matchAll(list, tickEvery, [&] {
            message(spinner, evBroadcast, cmSpinnerTick, nullptr);
            TScreen::flush();
        });
        for (ccIndex i = 0; i < list.getCount(); ++i)
            if (hit[static_cast<size_t>(i)]) hits.append(list.entry(i));
    }
    status->close();

    if (hits.getCount() == 0) {
        messageBox("No matches found", mfInformation | mfOKButton);
        return result;
    }
    int16_t hitIndex = 0;
    return readArea(areaIndex, hitIndex, areas, hits, "Matches in: ");
}
