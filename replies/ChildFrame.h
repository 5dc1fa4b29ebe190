// The frame around every start of an outside program: the application hands the terminal to the
// child, a failure leaves the child's output on the screen until a key is pressed, and the
// application comes back with its whole screen.
#pragma once

#include "ChildProcess.h"

class TApplication;

// Runs the child between suspend and resume. Returns its exit code, or -1 with errno set when
// it could not be started. A result other than 0 asks for a key first ("Hit any key to
// continue"); with pauseOnStartFailure false a -1 does not.
int runChild(TApplication& app, const ChildRequest& request, bool pauseOnStartFailure = true);

// Writes the text to the terminal and waits for one key there (the application is suspended).
void promptForKey(const char* text);
