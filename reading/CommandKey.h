// CommandKey: what an event asks of a reading view, as a command or as a typed letter; each
// action of the area chooser, the message list and the message window has both.
#pragma once

#include "ui/Event.h"

#include <cstdint>

struct CommandKey {
    explicit CommandKey(const TEvent& event);

    // The command 'cmd', or 'letter' (an upper-case one) typed in either case.
    bool is(uint16_t cmd, char letter) const;

    uint16_t command = 0; // the command of an evCommand, else 0
    char c = 0;           // the character of an evKeyDown, else 0
};
