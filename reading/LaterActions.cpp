/*
 * Gives killMessage an empty body, so the Kill call does nothing.
 */
#include "LaterActions.h"

void killMessage(TMsgWindow&) {}
