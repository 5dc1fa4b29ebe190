#include "programs/ChildFrame.h"

#include "programs/ChildStart.h"

#include "sys/VisibleText.h"
#include "ui/Program.h"
#include "ui/platform/Screen.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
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
    char buf[64];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) < 0 && errno == EINTR) {}
    if (haveTermios) ::tcsetattr(fd, TCSANOW, &saved);
    ::close(fd);
    // One key answers the prompt; keys typed after it are the program's. A key's sequence comes
    // in one read, so a read that starts with Esc is that one key.
    if (n > 1 && buf[0] != '\x1b') {
        size_t first = 1;
        while (first < static_cast<size_t>(n) &&
               (static_cast<unsigned char>(buf[first]) & 0xC0) == 0x80)
            ++first;
        TScreen::driver().unread(std::string_view(buf + first, static_cast<size_t>(n) - first));
    }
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

int runChildFiltered(TApplication& app, ChildRequest request, KeyPrompt prompt) {
    return inFrame(app, prompt, [&](bool) {
        std::FILE* out = std::tmpfile();
        if (out) request.stdoutFd = request.stderrFd = ::fileno(out);
        int result = startChild(request);
        int err = errno;
        if (out) {
            // A flood of output is cut: what the user needs is at its start.
            constexpr size_t shown = 1 << 20;
            std::string text(shown, '\0');
            std::rewind(out);
            text.resize(std::fread(text.data(), 1, shown, out));
            std::fclose(out);
            std::string visible = visibleText(text);
            std::fwrite(visible.data(), 1, visible.size(), stdout);
            std::fflush(stdout);
        }
        errno = err;
        return result;
    });
}

bool runShell(TApplication& app, std::string& why) {
    return inFrame(app, KeyPrompt::never,
                   [&](bool person) { return startShell(why, person) ? 0 : -1; }) == 0;
}
