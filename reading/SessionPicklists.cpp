/*
 * Keeps the three search-key picklists as globals made from pick list paths 1 to 3 in the work
 * directory. It ties them to the kill lists and the folder list in one load and one free per
 * session.
 */
#include "reading/SessionPicklists.h"

#include "reading/FolderList.h"
#include "reading/KillLists.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"

TPickList* searchTextList = nullptr;
TPickList* searchSubjectList = nullptr;
TPickList* searchAuthorList = nullptr;

void loadSearchPicklists() {
    // Freeing first keeps a second load from leaking the lists of the first.
    freeSearchPicklists();
    searchTextList = new TPickList(pickListPath(setup.paths.workDir, 1), 15, 15);
    searchSubjectList = new TPickList(pickListPath(setup.paths.workDir, 2), 15, 15);
    searchAuthorList = new TPickList(pickListPath(setup.paths.workDir, 3), 15, 15);
}

void freeSearchPicklists() {
    // delete on null does nothing, so a free before any load or a second free is harmless; the
    // pointers return to null.
    for (TPickList** list : {&searchTextList, &searchSubjectList, &searchAuthorList}) {
        delete *list;
        *list = nullptr;
    }
}

void loadSessionPicklists() {
    loadSearchPicklists();
    loadKillLists();
    loadFolderList();
}

void freeSessionPicklists() {
    freeSearchPicklists();
    releaseKillLists();
    freeFolderList();
}
