// The command line of kelvara and kelvaras: --help, --version and --setup FILE, read with
// getopt_long; anything else is a usage error named in one line.
#pragma once

#include <string>

enum class CommandLineAction {
    run,        // start the program
    help,       // print the usage and end
    version,    // print the name and version and end
    usageError, // print 'error' and the hint to --help on standard error and end with 2
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::run;
    std::string setupFile; // from --setup, empty when not given
    std::string error;     // the one line naming what was wrong, for usageError
};

// Reads every argument before it decides: a usage error anywhere wins over --help, and --help
// over --version. 'name' is the program's name in the messages.
CommandLine parseCommandLine(int argc, char** argv, const char* name);

// The text --help prints: what the program is, its options, where it looks for the setup file
// ('setupInEffect' is the one it would use now) and the main keys.
std::string usageText(const char* name, const std::string& setupInEffect);
