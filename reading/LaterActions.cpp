#include "LaterActions.h"

void replyToMessage(TMsgLines&) {}

void killMessage(TMsgWindow&) {}
