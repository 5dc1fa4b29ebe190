/*
 * Loads and frees only the folder list; the search shows nothing and answers code 0.
 */
#include "SessionHooks.h"

#include "FolderList.h"

void loadSessionPicklists() {
    loadFolderList();
}
void freeSessionPicklists() {
    freeFolderList();
}

TAreaResult searchMessages(int, TAreaCollection&, TMsgCollection&, const std::string&) {
    TAreaResult none;
    none.code = 0;
    return none;
}
