// The shortcut letter of a control's text: the character after the first '~', upper-cased.
#pragma once

#include <cstdint>
#include <string_view>

// 0 when the text marks no letter (or marks a non-ASCII character).
char hotKey(std::string_view text);

// True when a key event's plain character, upper-cased, is 'c' (the shortcut typed without Alt).
bool isHotKeyChar(char c, uint8_t charCode);
