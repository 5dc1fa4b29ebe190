/*
 * Builds and frees the subject and author kill lists shared through two global pointers, and adds
 * one entry to a list with an immediate save.
 */
#include "reading/KillLists.h"

#include "store/KillMatch.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"

void loadKillLists() {
    // Any lists left from an earlier load are freed first, so a reload does not leak them.
    releaseKillLists();
    subjectKillList = new TPickList(pickListPath(setup.paths.workDir, 4), 15, 15);
    authorKillList = new TPickList(pickListPath(setup.paths.workDir, 5), 15, 15);
}

void releaseKillLists() {
    delete subjectKillList;
    delete authorKillList;
    // Nulled so that a second release, or the release at the next load, deletes nothing twice.
    subjectKillList = nullptr;
    authorKillList = nullptr;
}

bool addKillEntry(TPickList& list, const std::string& text) {
    list.insertText(text);
    return list.saveList();
}
