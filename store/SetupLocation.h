// Where a user's setup and the program's help file lie: the setup file chosen from the command
// line, the environment, the program's directory or the user's configuration directory; the
// directories of a new setup under the user's data directory; the help file beside the program
// or in the installed data directory.
#pragma once

#include "store/SetupRecord.h"

#include <string>

// What the choice depends on; every directory ends in '/' or is empty.
struct SetupPlaces {
    std::string option;        // --setup FILE, empty when not given
    std::string environment;   // $KELVARA_SETUP
    std::string programDir;    // the running program's directory
    std::string configHome;    // the user's configuration directory ($XDG_CONFIG_HOME)
    std::string dataHome;      // the user's data directory ($XDG_DATA_HOME)
    std::string editorSetting; // $VISUAL, else $EDITOR, else editorOfSystem
};

// The editor when the environment names none: "editor" (Debian's choice of the system's editor)
// when a program of that name is in 'pathList', else "vi".
std::string editorOfSystem(const std::string& pathList);

// The places of this process: its environment (an XDG variable that is unset, empty or not an
// absolute path stands for its default under $HOME) and its program directory.
SetupPlaces placesFromEnvironment(std::string option);

// The setup file to use: the option, else the environment's, else KELVARA.CFG in the program
// directory when that file exists, else KELVARA.CFG in the configuration directory's kelvara/.
// A relative path is made absolute, so that a change of directory does not move it.
std::string chooseSetupFile(const SetupPlaces& places);

// The directory of the program's data, in the user's data directory: "…/kelvara/".
std::string dataDirectoryOf(const SetupPlaces& places);

// The paths a new setup starts with: the download, upload, work and folders directories in the
// data directory and the editor of the environment. A value longer than a field holds is left
// empty, for the user to enter.
SetupPaths defaultPaths(const SetupPlaces& places);

// Makes the directories a setup holds where they are still the defaults and missing (and the
// data directory above them); a directory the user entered is left alone. Made with mode 0700.
void makeDefaultDirectories(const SetupPaths& paths, const SetupPaths& defaults);

// Makes the directory the setup file lies in when it is the kelvara/ directory in the
// configuration directory and missing, so that the first save can write there.
void makeSetupDirectory(const SetupPlaces& places, const std::string& setupFile);

// The help file: KELVARA.H16 in the program directory, else in the installed data directory
// 'installedDir' (relative paths count from the program directory). When neither exists, the
// one beside the program, whose opening then fails in words.
std::string chooseHelpFile(const std::string& programDir, const std::string& installedDir);
