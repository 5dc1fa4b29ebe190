#include "SessionHooks.h"

int deleteMessage(TAreaEntry&, TIndexEntry&) {
    return -1;
}

int editMessage(TAreaEntry&, TIndexEntry&) {
    return -1;
}
