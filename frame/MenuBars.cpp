/*
 * Storage for the spare menu bar pointer, which starts out null.
 */
#include "frame/MenuBars.h"

TMenuBar* spareMenuBar = nullptr;
