/*
 * Runs text through visibleText, then turns line feeds and tabs into '?'.
 */
#include "sync/ServerText.h"

#include "sys/VisibleText.h"

std::string serverText(std::string_view text) {
    std::string shown = visibleText(text);
    for (char& c : shown)
        if (c == '\n' || c == '\t') c = '?';
    return shown;
}
