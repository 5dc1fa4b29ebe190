/*
 * Brackets each child start with suspend and resume of the application. After a failure,
 * promptForKey holds the child's output on the terminal until a key is pressed.
 */
#include "ChildFrame.h"

#include "ChildStart.h"

#include "Program.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

void promptForKey(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    // The key is read from /dev/tty, not stdin, so it comes from the terminal even when stdin is
    // redirected.
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return; // no terminal: nobody to wait for
    termios saved{};
    bool haveTermios = ::tcgetattr(fd, &saved) == 0;
    if (haveTermios) {
        termios raw = saved;
        // Non-canonical mode without echo with VMIN 1 makes read return after one key, without
        // Enter.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &raw);
    }
    // 16 bytes lets a key that sends several bytes be consumed in one read.
    char buf[16];
    while (::read(fd, buf, sizeof buf) < 0 && errno == EINTR) {}
    if (haveTermios) ::tcsetattr(fd, TCSANOW, &saved);
    ::close(fd);
}

int runChild(TApplication& app, const ChildRequest& request, bool pauseOnStartFailure) {
    app.suspend();
    int result = startChild(request);
    // errno from startChild is saved across the prompt and resume, which may change it, so the
    // caller sees the start failure.
    int err = errno;
    // -1 means the child was not started; any other non-zero value is its exit code and always
    // prompts.
    if (result != 0 && (result != -1 || pauseOnStartFailure))
        promptForKey("\nHit any key to continue\n");
    app.resume();
    errno = err;
    return result;
}
