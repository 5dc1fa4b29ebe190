// How a child program is started, the one thing in which the two programs differ: kelvara
// starts it directly (DirectStart.cpp), kelvaras through the swapping launcher with its memory
// image swapped out (SwappingStart.cpp). Each program links one of the two.
#pragma once

#include "sys/ChildProcess.h"

#include <string>

// Runs the child and waits for it. The child's exit code (0-255); kelvara gives -1 with errno
// set when the child could not be started, kelvaras one of the launcher's codes (256 and above).
int startChild(const ChildRequest& request);

// Runs the interactive command interpreter of the Dos Shell. False when it could not be run
// (or, in kelvaras, ended with an error), with the reason in 'why'. kelvara clears the terminal
// and writes "Type EXIT to return..." first when a person sits at it.
bool startShell(std::string& why, bool atTerminal);
