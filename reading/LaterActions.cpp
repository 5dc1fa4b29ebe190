#include "LaterActions.h"

void saveMessage(TMsgWindow&) {}

int saveOrPrint(TMsgViewer&, const std::string&, int64_t, int64_t, bool) {
    return 0;
}
