#include "SessionHooks.h"

#include "FolderList.h"

void loadSessionPicklists() {
    loadFolderList();
}
void freeSessionPicklists() {
    freeFolderList();
}

void startUqwkOrders() {}
void finishUqwkOrders() {}

void enterNewMessage(const TAreaEntry&) {}
void openUqwkCommands(const TAreaEntry&) {}

TAreaResult searchMessages(int, TAreaCollection&, TMsgCollection&, const std::string&) {
    TAreaResult none;
    none.code = 0;
    return none;
}
