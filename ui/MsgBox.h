// Message boxes and input boxes: small modal dialogs that show a text (or ask for one) and
// return the command of the button that closed them.
#pragma once

#include <cstdint>
#include <string>

class TRect;

// The kind of message, in the low bits of the options; it gives the box its title.
constexpr uint16_t mfWarning = 0x0000;
constexpr uint16_t mfError = 0x0001;
constexpr uint16_t mfInformation = 0x0002;
constexpr uint16_t mfConfirmation = 0x0003;

// The buttons; the first one given is the default.
constexpr uint16_t mfYesButton = 0x0100;
constexpr uint16_t mfNoButton = 0x0200;
constexpr uint16_t mfOKButton = 0x0400;
constexpr uint16_t mfCancelButton = 0x0800;

// With mfYesButton and mfNoButton: No is the default (and has the focus), for a question whose
// Yes loses something.
constexpr uint16_t mfNoDefault = 0x1000;

constexpr uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
constexpr uint16_t mfOKCancel = mfOKButton | mfCancelButton;

// The help context every message box carries (none unless the program gives one), so that F1
// and the status line have something to say in a box too.
void setMessageBoxHelpCtx(uint16_t aHelpCtx);

// A 40 by 9 box centred on the desktop.
uint16_t messageBox(const std::string& msg, uint16_t aOptions);
// The message is formatted printf-style; pass data as arguments, never as the format.
uint16_t messageBox(uint16_t aOptions, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
uint16_t messageBoxRect(const TRect& r, const std::string& msg, uint16_t aOptions);

// Asks for a line of at most limit - 1 bytes. 's' is copied back only when OK ends the box.
uint16_t inputBox(const std::string& title, const std::string& aLabel, std::string& s, int limit);
uint16_t inputBoxRect(const TRect& bounds, const std::string& title, const std::string& aLabel,
                      std::string& s, int limit);
// The same on a buffer of 'limit' bytes holding a NUL-terminated text.
uint16_t inputBox(const std::string& title, const std::string& aLabel, char* s, int limit);
uint16_t inputBoxRect(const TRect& bounds, const std::string& title, const std::string& aLabel,
                      char* s, int limit);
