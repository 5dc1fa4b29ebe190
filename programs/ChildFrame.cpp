#include "programs/ChildFrame.h"

#include "programs/ChildStart.h"

#include "ui/Program.h"
#include "ui/platform/Screen.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

void promptForKey(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return; // no terminal: nobody to wait for
    termios saved{};
    bool haveTermios = ::tcgetattr(fd, &saved) == 0;
    if (haveTermios) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &raw);
    }
    char buf[16];
    while (::read(fd, buf, sizeof buf) < 0 && errno == EINTR) {}
    if (haveTermios) ::tcsetattr(fd, TCSANOW, &saved);
    ::close(fd);
}

namespace {

// suspend, start, the key prompt, resume: the same for every child, the shell included.
template <class Start> int inFrame(TApplication& app, KeyPrompt prompt, Start start) {
    app.suspend();
    // Only a person at a terminal reads the child's output; a headless run has nobody to wait for.
    bool person = TScreen::driver().isInteractive();
    int result = start(person);
    int err = errno;
    bool pause = result != 0 && (prompt == KeyPrompt::afterFailure ||
                                 (prompt == KeyPrompt::afterExitCode && result != -1));
    if (pause && person) promptForKey("\nHit any key to continue\n");
    app.resume();
    errno = err;
    return result;
}

} // namespace

int runChild(TApplication& app, const ChildRequest& request, KeyPrompt prompt) {
    return inFrame(app, prompt, [&](bool) { return startChild(request); });
}

bool runShell(TApplication& app, std::string& why) {
    return inFrame(app, KeyPrompt::never,
                   [&](bool person) { return startShell(why, person) ? 0 : -1; }) == 0;
}
