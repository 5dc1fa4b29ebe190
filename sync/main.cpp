// kelvara-sync: makes SOUP packets for Kelvara from an IMAP and an NNTP server.
#include "sync/DownloadDir.h"
#include "sync/Fetch.h"
#include "sync/Groups.h"
#include "sync/Progress.h"
#include "sync/Send.h"
#include "sync/SyncConfig.h"

#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The --help text. Its exit statuses must agree with badUsage and with the values the run
// functions return.
constexpr const char* usage =
    "Usage: kelvara-sync [OPTION]... fetch\n"
    "  or:  kelvara-sync [OPTION]... send\n"
    "  or:  kelvara-sync [OPTION]... groups [PATTERN]\n"
    "  or:  kelvara-sync [OPTION]... subscribe|unsubscribe GROUP...\n"
    "fetch: new mail (IMAP) and news (NNTP) into one SOUP packet NEWSnnnn.ZIP in the download\n"
    "directory of Kelvara's setup, where New Packet (F3) finds it; added to the packet the last\n"
    "fetch made while that one still waits there untaken.\n"
    "send: every reply archive (*.REP) of the upload directory delivered, oldest first: news\n"
    "posted (NNTP), mail sent (SMTP or sendmail), orders carried out; a delivered archive\n"
    "moves to the directory sent/ beside it. With sent-folder in [mail], a copy of each mail\n"
    "sent is stored in that IMAP folder.\n"
    "groups: the news server's groups with their descriptions; PATTERN is a wildmat as NNTP\n"
    "takes it ('comp.lang.*', 'de.*,!de.alt.*').\n"
    "subscribe, unsubscribe: the groups fetched from the next fetch on, changed in the .newsrc\n"
    "(a group to subscribe to is looked for on the news server first).\n"
    "\n"
    "  -c, --config FILE  the sync setup (default $XDG_CONFIG_HOME/kelvara/sync.conf,\n"
    "                     else ~/.config/kelvara/sync.conf)\n"
    "  -s, --setup FILE   Kelvara's setup file (default: the one kelvara uses)\n"
    "  -h, --help         this text\n"
    "  -V, --version      the version\n"
    "\n"
    "Exit status: 0 done, 1 partly done (what failed is named), 2 nothing could be done.\n";

// Every usage fault exits with 2, "nothing could be done", before any server is contacted.
int badUsage(const std::string& text) {
    std::fprintf(stderr, "kelvara-sync: %s\nTry 'kelvara-sync --help'.\n", text.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    static const option longOptions[] = {
        {"config", required_argument, nullptr, 'c'},
        {"setup", required_argument, nullptr, 's'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    FetchOptions options;
    // getopt's own messages are turned off. The leading ':' in the option string makes a missing
    // value come back as ':' rather than '?', so badUsage can word each case.
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":c:s:hV", longOptions, nullptr)) != -1) {
        switch (c) {
        case 'c':
            options.configPath = optarg;
            break;
        case 's':
            options.setupPath = optarg;
            break;
        case 'h':
            std::fputs(usage, stdout);
            return 0;
        case 'V':
            std::puts("kelvara-sync (Kelvara Offline Mail Reader) " KELVARA_VERSION);
            return 0;
        case ':':
            // getopt has already stepped past the option, so argv[optind - 1] is the word that
            // lacks its value.
            return badUsage(std::string("option '") + argv[optind - 1] + "' needs a value");
        default:
            // optopt holds the letter of an unknown short option. It is 0 for an unknown long one,
            // whose whole word is quoted instead.
            if (optopt) return badUsage(std::string("unknown option '-") + char(optopt) + "'");
            return badUsage(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    // The command is the first word that is not an option; the words after it are its operands.
    if (optind >= argc)
        return badUsage("no command given (fetch, send, groups, subscribe or unsubscribe)");
    std::string command = argv[optind];
    std::vector<std::string> operands(argv + optind + 1, argv + argc);
    const bool groups = command == "groups";
    const bool subscribe = command == "subscribe", unsubscribe = command == "unsubscribe";
    if (command != "fetch" && command != "send" && !groups && !subscribe && !unsubscribe)
        return badUsage("unknown command '" + command + "'");
    if ((subscribe || unsubscribe) && operands.empty())
        return badUsage("'" + command + "' needs the name of a group");
    // groups takes at most one pattern, and subscribe or unsubscribe take any number, at least one
    // as checked just above. fetch and send take none, so "fetch x" stops with "unexpected 'x'".
    const size_t allowed = groups ? 1 : subscribe || unsubscribe ? operands.size() : 0;
    if (operands.size() > allowed) return badUsage("unexpected '" + operands[allowed] + "'");
    // Both setup paths are settled before any command runs, so each run function gets a complete
    // path.
    if (options.configPath.empty()) options.configPath = defaultConfigPath();
    options.setupPath = kelvaraSetupPath(options.setupPath);

    // Progress is told whether stdout is a terminal.
    Progress progress(isatty(STDOUT_FILENO) != 0);
    // Each run function's result is passed on as the exit status.
    if (command == "send") return runSend({options.configPath, options.setupPath}, progress);
    if (groups) return runGroups(options.configPath, operands.empty() ? "" : operands[0], progress);
    if (subscribe || unsubscribe)
        return runSubscribe(options.configPath, operands, subscribe, progress);
    // fetch is the only command left after the checks above.
    return runFetch(options, progress);
}
