#include "ChildFrame.h"

#include "Program.h"
#include "Screen.h"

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

int runChild(TApplication& app, const ChildRequest& request, KeyPrompt prompt, const char* banner) {
    app.suspend();
    // Only a person at a terminal reads the child's output; a headless run has nobody to wait for.
    bool person = TScreen::driver().isInteractive();
    if (banner && person) {
        std::fputs("\033[H\033[2J", stdout); // a clear screen, as "cls" gave
        std::fputs(banner, stdout);
        std::fflush(stdout);
    }
    int result = runChild(request);
    int err = errno;
    bool pause = result != 0 && (prompt == KeyPrompt::afterFailure ||
                                 (prompt == KeyPrompt::afterExitCode && result != -1));
    if (pause && person) promptForKey("\nHit any key to continue\n");
    app.resume();
    errno = err;
    return result;
}
