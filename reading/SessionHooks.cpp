#include "SessionHooks.h"

void startUqwkOrders() {}
void finishUqwkOrders() {}

void enterNewMessage(const TAreaEntry&) {}
void openUqwkCommands(const TAreaEntry&) {}

int deleteMessage(TAreaEntry&, TIndexEntry&) {
    return -1;
}

int editMessage(TAreaEntry&, TIndexEntry&) {
    return -1;
}
