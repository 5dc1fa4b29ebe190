// The Dos Shell command: an interactive command interpreter with the whole terminal.
#pragma once

#include <string>

class TApplication;

// $COMSPEC when set, else $SHELL, else /bin/sh.
std::string commandInterpreter();

void dosShell(TApplication& app);
