/*
 * Turns an event into either a command or a typed character, so each reading action can match a
 * menu command or its letter key.
 */
#include "reading/CommandKey.h"

CommandKey::CommandKey(const TEvent& event) {
    if (event.what == evCommand)
        command = event.message.command;
    else if (event.what == evKeyDown)
        c = static_cast<char>(event.keyDown.charScan.charCode);
}

bool CommandKey::is(uint16_t cmd, char letter) const {
    // A character of 0 never matches; letter - 'A' + 'a' is the lower-case form, so 'K' also
    // matches a typed 'k'.
    return command == cmd || (c != 0 && (c == letter || c == letter - 'A' + 'a'));
}
