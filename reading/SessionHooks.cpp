#include "SessionHooks.h"

void loadSessionPicklists() {}
void freeSessionPicklists() {}

TAreaResult searchMessages(int, TAreaCollection&, TMsgCollection&, const std::string&) {
    TAreaResult none;
    none.code = 0;
    return none;
}

int deleteMessage(TAreaEntry&, TIndexEntry&) {
    return -1;
}

int editMessage(TAreaEntry&, TIndexEntry&) {
    return -1;
}
