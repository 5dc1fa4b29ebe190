/*
 * Owns the two header-dialog picklists as globals: loadReplyPickLists frees any pair already
 * loaded before building new ones from the work directory, and freeReplyPickLists leaves both
 * pointers null.
 */
#include "replies/ReplyPickLists.h"

#include "replies/ReplyRecords.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"

TPickList* addressPickList = nullptr;
TPickList* groupPickList = nullptr;

void loadReplyPickLists() {
    freeReplyPickLists();
    const std::string dir = fieldText(setup.paths.workDir);
    addressPickList = new TPickList(pickListPath(dir, 6));
    groupPickList = new TGroupPickList(pickListPath(dir, 7));
}

void freeReplyPickLists() {
    delete addressPickList;
    addressPickList = nullptr;
    delete groupPickList;
    groupPickList = nullptr;
}
