// The frame around every start of an outside program: the application hands the terminal to the
// child, a failure leaves the child's output on the screen until a key is pressed, and the
// application comes back with its whole screen.
#pragma once

#include "sys/ChildProcess.h"

#include <string>

class TApplication;

// When the frame waits for a key after the child, so the user can read what it printed.
enum class KeyPrompt {
    afterFailure,  // any result but 0 (unzip, zip)
    afterExitCode, // an exit code other than 0, but not a start failure the caller reports itself
    never,         // the interactive shell
};

// Runs the child between suspend and resume. Returns its exit code, or -1 with errno set when
// it could not be started; a key prompt ("Hit any key to continue") follows as 'prompt' says.
// The program's current directory is never changed: a child that must run elsewhere names it in
// request.cwd.
int runChild(TApplication& app, const ChildRequest& request,
             KeyPrompt prompt = KeyPrompt::afterFailure);

// The Dos Shell's interactive command interpreter in the same frame. False when it could not be
// run, with the reason in 'why'.
bool runShell(TApplication& app, std::string& why);

// Writes the text to the terminal and waits for one key there (the application is suspended).
void promptForKey(const char* text);
