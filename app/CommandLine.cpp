/*
 * Turns argv into a CommandLine with getopt_long and builds the --help text. parseCommandLine
 * reads every option, keeps only the first error through usageError, and then picks the action: a
 * usage error wins over help, and help wins over version. Its own messages replace getopt's,
 * because opterr is cleared. usageText joins the usage lines, the options, the setup search order
 * with the path now in effect, and the main keys, and adds one extra line for one particular
 * program name.
 */
#include "app/CommandLine.h"

#include <getopt.h>

#include <cstring>

CommandLine parseCommandLine(int argc, char** argv, const char* name) {
    static const option longOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {"setup", required_argument, nullptr, 's'},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine result;
    bool help = false, version = false;
    std::string prefix = std::string(name) + ": ";
    auto usageError = [&](std::string text) {
        if (result.error.empty()) result.error = prefix + text;
    };
    // Our own messages name the program, not the path it was started by.
    opterr = 0;
    optind = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":hV", longOptions, nullptr)) != -1) {
        const char* arg = argv[optind - 1];
        bool longForm = std::strncmp(arg, "--", 2) == 0;
        switch (c) {
        case 'h':
            help = true;
            break;
        case 'V':
            version = true;
            break;
        case 's':
            result.setupFile = optarg;
            break;
        case ':':
            usageError("option '" + std::string(arg) + "' needs a file name");
            break;
        default:
            if (optopt == 0 || !longForm)
                usageError(longForm ? "unrecognized option '" + std::string(arg) + "'"
                                    : "invalid option -- '" + std::string(1, char(optopt)) + "'");
            else
                usageError("option '" + std::string(arg, std::strcspn(arg, "=")) +
                           "' takes no argument");
            break;
        }
    }
    if (optind < argc) usageError("unexpected argument '" + std::string(argv[optind]) + "'");
    if (!result.error.empty())
        result.action = CommandLineAction::usageError;
    else if (help)
        result.action = CommandLineAction::help;
    else if (version)
        result.action = CommandLineAction::version;
    return result;
}

std::string usageText(const char* name, const std::string& setupInEffect) {
    std::string n = name;
    std::string text =
        "Usage: " + n + " [--setup FILE]\n" + "  or:  " + n +
        " --help | --version\n"
        "Kelvara Offline Mail Reader: reads Usenet news and mail off line from SOUP\n"
        "packets (ZIP archives) in a full-screen terminal window, and packs your\n"
        "replies, new articles and mail into a reply packet for the trip back.\n";
    if (n == "kelvaras")
        text += "kelvaras swaps its memory out to a file while a child program runs.\n";
    text += "\n"
            "Options:\n"
            "  --setup FILE   use FILE as the setup file; made with the defaults if missing\n"
            "  -h, --help     show this help and end\n"
            "  -V, --version  show the name and version and end\n"
            "\n"
            "The setup file is the first of: --setup FILE; $KELVARA_SETUP; KELVARA.CFG\n"
            "beside the program, if that exists; $XDG_CONFIG_HOME/kelvara/KELVARA.CFG\n"
            "(~/.config/kelvara/KELVARA.CFG), made at the first start. The directories of a\n"
            "new setup lie under $XDG_DATA_HOME/kelvara/ (~/.local/share/kelvara/).\n"
            "The one in use now: " +
            setupInEffect +
            "\n"
            "\n"
            "Keys: F1 help, F3 New Packet, F4 Read News, F5 View File, F6 Read Stored News,\n"
            "F7 Send Mail, F8 Review Replies, F10 or Alt+letter the menus, Esc closes a\n"
            "dialog or ends the program.\n"
            "\n"
            "The manual: man kelvara\n";
    return text;
}
