// Finding the program a child is started from, and the command interpreter that runs scripts
// named ".bat" and the interactive shell.
#pragma once

#include <string>
#include <vector>

// The directories of a search list such as PATH (separated by ':'), in order, each ending in
// '/'; empty entries are skipped.
std::vector<std::string> pathDirectories(const std::string& pathList);

// Program classes, and the errors findProgram gives (0 or negative; the launcher's result is
// 0x0200 + minus the value).
constexpr int programToLoad = 1;
constexpr int programBatch = 2;
constexpr int programInterpreter = 3;
constexpr int programNotFound = 0;
constexpr int programPathMissing = -2; // a directory of the name does not exist
constexpr int programBadName = -3;     // no file name (the name ends in '/')
constexpr int programPathTooLong = -5;
constexpr int programNoInterpreter = -7; // the empty name without a command interpreter

// Classifies 'name' and turns it into the program's path in place. The empty name is the
// command interpreter (3, or -7 without one). A name ending in ".bat" in any letter case is a
// batch file run by the interpreter (2), anything else a program to load (1). A name holding
// '/' is taken as it stands; any other is looked for in each directory of 'pathList' (separated
// by ':', empty entries skipped), never in the current directory. A program to load must be an
// executable regular file, a batch file a regular file. Not found: 0, the name unchanged.
int findProgram(std::string& name, const std::string& pathList, bool haveInterpreter);

struct CommandInterpreter {
    std::string path;  // empty: there is none
    std::string extra; // parameters put in front of every tail given to it, ending in a blank
};

// The interpreter named by COMSPEC, else by SHELL, else /bin/sh. A value is split at its first
// blank or tab: the path before it, the rest from its first non-blank character (at most 79
// characters) plus a blank as the extra parameters. A value whose program is not found is
// passed over with its parameters.
CommandInterpreter commandInterpreter(const char* comspec, const char* shell,
                                      const std::string& pathList);
