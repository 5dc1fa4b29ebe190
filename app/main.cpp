// The program's entry: the command line, the terminal check, the places of the setup and help
// files, then the application. No exception leaves it: the last catch gives the terminal back
// and says what happened.
#include "app/CommandLine.h"
#include "app/ReaderApp.h"
#include "app/WorkDirLock.h"
#include "exchange/ReplyArchive.h"
#include "store/SetupLocation.h"
#include "store/SetupRecord.h"
#include "ui/platform/TerminalDriver.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

namespace {
const char* const name = KELVARA_PROGRAM;

int endWith(int status, const char* text) {
    restoreTerminal();
    std::fprintf(stderr, "%s: %s\n", name, text);
    return status;
}
} // namespace

int main(int argc, char** argv) try {
    CommandLine line = parseCommandLine(argc, argv, name);
    SetupPlaces places = placesFromEnvironment(line.setupFile);
    switch (line.action) {
    case CommandLineAction::usageError:
        std::fprintf(stderr, "%s\nTry '%s --help'.\n", line.error.c_str(), name);
        return 2;
    case CommandLineAction::help:
        std::fputs(usageText(name, chooseSetupFile(places)).c_str(), stdout);
        return 0;
    case CommandLineAction::version:
        std::printf("%s (Kelvara Offline Mail Reader) %s\n", name, KELVARA_VERSION);
        return 0;
    case CommandLineAction::run:
        break;
    }
    // The screen and every child program (editor, shell, unzip) work on these two.
    if (!isatty(STDIN_FILENO)) return endWith(1, "standard input is not a terminal");
    if (!isatty(STDOUT_FILENO)) return endWith(1, "standard output is not a terminal");

    setupPath = chooseSetupFile(places);
    helpPath = chooseHelpFile(places.programDir, KELVARA_INSTALLED_DATA);
    makeSetupDirectory(places, setupPath);
    // A new setup starts with these; a setup file read over them replaces them.
    SetupPaths defaults = defaultPaths(places);
    setup.paths = defaults;

    // Not destroyed when an exception ends the run: its destructor works on a state that may be
    // broken; the last catch gives the terminal back.
    auto* app = new TReaderApp();
    makeDefaultDirectories(setup.paths, defaults);
    // A second program on the same work directory ends without changing anything.
    const bool alone = claimWorkDirectory();
    if (alone) {
        app->run();
        packRepliesBeforeEnd();
    } else {
        app->saveAtExit = false;
    }
    delete app;
    return alone ? 0 : 1;
} catch (const std::exception& e) {
    return endWith(1, (std::string("stopped by an unexpected error: ") + e.what()).c_str());
} catch (...) {
    return endWith(1, "stopped by an unexpected error");
}
