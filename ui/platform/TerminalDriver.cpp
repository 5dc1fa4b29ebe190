/*
 * Makes the terminal the program's device. The constructor reads terminfo, builds raw termios
 * modes and the enter and leave byte sequences, installs signal handlers and takes over the
 * terminal. poll() reads and decodes input, takeResize() reports size changes, and flush() and
 * setCursor() collect output in Impl::out until it is written. Signal handlers share only the
 * plain global gTty with the driver, and they wake poll() through a pipe whose write end they
 * fill. gInstance allows one driver at a time, and the destructor puts back the handlers, the pipe
 * and the modes.
 */
#include "ui/platform/TerminalDriver.h"

#include "sys/WholeFile.h"
#include "ui/Keys.h"
#include "ui/platform/InputParser.h"
#include "ui/platform/TerminalCaps.h"
#include "ui/platform/TerminalOutput.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// The terminal state that signal handlers restore lives outside the driver object, in plain
// data, so that a handler touches nothing but async-signal-safe calls and fixed buffers.
namespace {
// Capacity of each fixed enter and leave buffer; a longer sequence makes the constructor throw
// rather than cut it.
constexpr size_t kSeqMax = 512;

struct TtyState {
    int inFd = -1;
    int outFd = -1;
    bool haveTermios = false;
    termios saved{};
    termios raw{};
    char enter[kSeqMax] = {};
    size_t enterLen = 0;
    char leave[kSeqMax] = {};
    size_t leaveLen = 0;
    int pipeWrite = -1;
    volatile sig_atomic_t active = 0; // the terminal is in our mode
    // Set by the handlers and cleared by checkSignals(); sig_atomic_t keeps a handler's write
    // whole.
    volatile sig_atomic_t winch = 0;
    volatile sig_atomic_t cont = 0;
    // poll() turns Ctrl-Z into a stop only when onStop was installed.
    bool stopInstalled = false;
};
TtyState gTty;

// The constructor sets this, and its failure paths and the destructor clear it; exchange makes a
// second construction throw.
std::atomic<bool> gInstance{false};
// Registers atexit at most once per process, even when drivers are made and destroyed again and
// again.
bool gAtExitDone = false;

// Faults are passed on to whatever handled them before (a sanitizer, say); the others end the
// program as their default action does.
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The handlers that were in place before ours, indexed by signal number, for restoreSignal to put
// back.
struct sigaction gOld[NSIG];
bool gInstalled[NSIG];

void leaveTerminal() {
    // Each transition checks and flips active, so leaving from a handler, atexit and the
    // destructor sends the leave bytes once.
    if (!gTty.active) return;
    gTty.active = 0;
    // The leave bytes go first; TCSADRAIN waits until they are sent before it changes the modes.
    writeAll(gTty.outFd, std::string_view(gTty.leave, gTty.leaveLen));
    if (gTty.haveTermios) tcsetattr(gTty.inFd, TCSADRAIN, &gTty.saved);
}

void enterTerminal() {
    if (gTty.active) return;
    if (gTty.haveTermios) tcsetattr(gTty.inFd, TCSADRAIN, &gTty.raw);
    writeAll(gTty.outFd, std::string_view(gTty.enter, gTty.enterLen));
    // active is set last, so writeOut drops frames until the terminal is ready.
    gTty.active = 1;
}

void wakeUp() {
    // errno is kept because the handler may interrupt code that is about to read it.
    int saved = errno;
    if (gTty.pipeWrite >= 0) {
        char c = 0;
        // The pipe is non-blocking, so a full pipe drops this byte; the flag the caller set still
        // records the event.
        [[maybe_unused]] ssize_t r = ::write(gTty.pipeWrite, &c, 1);
    }
    errno = saved;
}

void onWinch(int) {
    gTty.winch = 1;
    wakeUp();
}

void onCont(int) {
    gTty.cont = 1;
    wakeUp();
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    // Only the first install records the earlier handler, so installing again does not overwrite
    // gOld with our own.
    sigaction(sig, &sa, gInstalled[sig] ? nullptr : &gOld[sig]);
    gInstalled[sig] = true;
}

// Ctrl-Z or a stop request: hand the terminal back, stop, and take it again on 'fg'.
void onStop(int sig) {
    int savedErrno = errno;
    // Read before leaveTerminal clears it, so the terminal is taken back after 'fg' only if it was
    // ours when stopped.
    bool wasActive = gTty.active;
    leaveTerminal();
    // The default action and an unblocked signal let raise() really stop the process; the signal
    // is blocked while its handler runs.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig); // stops here until continued
    // After continuing, the signal is blocked again as it was on entry, and onStop is put back for
    // the next stop.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    struct sigaction again {};
    again.sa_handler = onStop;
    again.sa_flags = SA_RESTART;
    sigemptyset(&again.sa_mask);
    sigaction(sig, &again, nullptr);
    if (wasActive) enterTerminal();
    // cont makes checkSignals reapply raw mode, force a full redraw and report a resize.
    gTty.cont = 1;
    wakeUp();
    errno = savedErrno;
}

void onFatal(int sig, siginfo_t* info, void*) {
    leaveTerminal();
    // gInstalled is cleared so the destructor does not restore this signal a second time.
    sigaction(sig, &gOld[sig], nullptr);
    gInstalled[sig] = false;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // Unblocked so that the raised or retried signal is delivered at once, to the handler put back
    // above.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    // A real fault happens again when the instruction is retried, now reaching the previous
    // handler with its true details; a signal that was sent is sent again.
    if (info == nullptr || info->si_code <= 0 || sig == SIGABRT || sig == SIGTERM ||
        sig == SIGHUP || sig == SIGINT || sig == SIGQUIT)
        raise(sig);
}

// Ignored signals are always left alone; with onlyOverDefault a signal is taken only while it has
// its default action, so a handler the program set keeps working.
void installFatal(int sig, bool onlyOverDefault) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    if (onlyOverDefault && ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)) return;
    struct sigaction sa {};
    sa.sa_sigaction = onFatal;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &gOld[sig]);
    gInstalled[sig] = true;
}

// Signals that were never taken are skipped.
void restoreSignal(int sig) {
    if (!gInstalled[sig]) return;
    sigaction(sig, &gOld[sig], nullptr);
    gInstalled[sig] = false;
}

// Hands the terminal back when exit() runs without the driver being destroyed.
void atExitRestore() {
    leaveTerminal();
}

// Fails rather than cutting the sequence; len is written only on success.
bool copySeq(const std::string& s, char* buf, size_t& len) {
    if (s.size() > kSeqMax) return false;
    std::memcpy(buf, s.data(), s.size());
    len = s.size();
    return true;
}

using Clock = std::chrono::steady_clock;
} // namespace

struct TTerminalDriver::Impl {
    explicit Impl(TerminalColors c) : colors(c), output(c) {}

    TerminalColors colors;
    TTerminalOutput output;
    TInputParser parser;
    std::string out; // bytes for the terminal, written in one go
    bool ownFd = false;
    int pipeRead = -1;
    TPoint size{80, 25};
    bool resizePending = false;
    bool suspended = false;
    // poll() measures the Esc timeout from the last read.
    Clock::time_point lastByte{};

    TPoint querySize() const {
        winsize ws{};
        // The output descriptor is asked first, then the input; a failure of both, or a zero width
        // or height, gives 80x25.
        if ((ioctl(gTty.outFd, TIOCGWINSZ, &ws) == 0 || ioctl(gTty.inFd, TIOCGWINSZ, &ws) == 0) &&
            ws.ws_col > 0 && ws.ws_row > 0)
            return {ws.ws_col, ws.ws_row};
        return {80, 25};
    }

    void writeOut() {
        if (out.empty()) return;
        // While the terminal is not ours, the buffered output is cleared without being written.
        if (gTty.active) writeAll(gTty.outFd, out);
        out.clear();
    }

    // Takes in what the signal handlers left: a new size, or a return from a stop.
    void checkSignals() {
        char buf[64];
        // The pipe is drained before the flags are read, so a flag set after the drain leaves a
        // byte that wakes the next poll.
        while (::read(pipeRead, buf, sizeof buf) > 0) {}
        if (gTty.cont) {
            gTty.cont = 0;
            // After 'fg' the shell may have put its own terminal modes back.
            if (gTty.active && gTty.haveTermios) tcsetattr(gTty.inFd, TCSADRAIN, &gTty.raw);
            output.invalidate();
            size = querySize();
            // A return from a stop always reports a resize, even at the same size, so the program
            // redraws.
            resizePending = true;
        }
        if (gTty.winch) {
            gTty.winch = 0;
            output.invalidate(); // a resized terminal may have moved or dropped what it showed
            TPoint s = querySize();
            // A resize is reported only when the size changed, but a full redraw is always forced.
            if (s != size) {
                size = s;
                resizePending = true;
            }
        }
    }

    // The terminal went away: end as a hang-up does.
    [[noreturn]] void hangUp() {
        leaveTerminal();
        // With the default action the process ends by SIGHUP; _Exit(129) (128 + 1) ends it if
        // raise returns.
        signal(SIGHUP, SIG_DFL);
        raise(SIGHUP);
        std::_Exit(129);
    }
};

TTerminalDriver::TTerminalDriver() {
    if (gInstance.exchange(true)) throw std::logic_error("a terminal driver is already in use");
    // /dev/tty is the controlling terminal even when stdin or stdout are redirected; without it
    // both must be terminals.
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    bool own = fd >= 0;
    gTty.inFd = own ? fd : STDIN_FILENO;
    gTty.outFd = own ? fd : STDOUT_FILENO;
    if (!isatty(gTty.inFd) || !isatty(gTty.outFd)) {
        if (own) ::close(fd);
        gInstance = false;
        throw std::runtime_error("not a terminal");
    }

    TTerminalCaps caps = TTerminalCaps::load(gTty.outFd);
    // For example, 256 colours give colors16, 8 give colors8, and fewer (0 for dumb) give mono.
    TerminalColors colors = caps.colors >= 16  ? TerminalColors::colors16
                            : caps.colors >= 8 ? TerminalColors::colors8
                                               : TerminalColors::mono;
    impl_ = std::make_unique<Impl>(colors);
    impl_->ownFd = own;
    impl_->output.shapes = caps.cursorShapes;

    // When tcgetattr fails, haveTermios keeps enterTerminal and leaveTerminal from touching the
    // modes.
    gTty.haveTermios = tcgetattr(gTty.inFd, &gTty.saved) == 0;
    gTty.raw = gTty.saved;
    // No CR-to-NL mapping or flow control, no echo, line editing or signal keys (Ctrl-C and Ctrl-Z
    // arrive as bytes), 8-bit characters, and reads return after one byte.
    gTty.raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    gTty.raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    gTty.raw.c_cflag &= ~(CSIZE | PARENB);
    gTty.raw.c_cflag |= CS8;
    gTty.raw.c_cc[VMIN] = 1;
    gTty.raw.c_cc[VTIME] = 0;

    // Mouse: button presses, drags, SGR coordinates. 1036: Alt sends an Esc prefix (xterm),
    // its old setting saved and restored.
    const std::string mouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
    const std::string mouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
    std::string enter =
        caps.enterCa + caps.wrapOff + caps.hideCursor + mouseOn + "\x1b[?1036s\x1b[?1036h";
    // The leave sequence undoes the enter sequence, with the mouse modes turned off in the reverse
    // order.
    std::string leave = caps.attrReset + mouseOff + "\x1b[?1036r" + caps.wrapOn +
                        (caps.cursorShapes ? caps.resetShape : std::string()) + caps.showCursor;
    // Without an alternate screen, clear what the program showed.
    leave += caps.exitCa.empty() ? std::string("\x1b[H\x1b[2J") : caps.exitCa;
    if (!copySeq(enter, gTty.enter, gTty.enterLen) || !copySeq(leave, gTty.leave, gTty.leaveLen)) {
        if (own) ::close(fd);
        gInstance = false;
        throw std::runtime_error("terminal sequences too long");
    }

    int fds[2];
    // A non-blocking write end never stalls a handler; the read end lets the drain loop in
    // checkSignals stop.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        if (own) ::close(fd);
        gInstance = false;
        throw std::runtime_error("no pipe for terminal signals");
    }
    impl_->pipeRead = fds[0];
    gTty.pipeWrite = fds[1];
    // Flags left from an earlier driver are cleared so they are not reported to this one.
    gTty.winch = 0;
    gTty.cont = 0;

    install(SIGWINCH, onWinch, SA_RESTART);
    install(SIGCONT, onCont, SA_RESTART);
    struct sigaction tstp {};
    sigaction(SIGTSTP, nullptr, &tstp);
    // Where stops are ignored there is no job control, and Ctrl-Z stays a key.
    gTty.stopInstalled = (tstp.sa_flags & SA_SIGINFO) || tstp.sa_handler != SIG_IGN;
    if (gTty.stopInstalled) install(SIGTSTP, onStop, SA_RESTART);
    // Faults are always taken; the ending signals only over their default action.
    for (int sig : kFaultSignals)
        installFatal(sig, false);
    for (int sig : kEndSignals)
        installFatal(sig, true);
    if (!gAtExitDone) {
        std::atexit(atExitRestore);
        gAtExitDone = true;
    }

    // The handlers are in place before raw mode starts, so any signal from now on can restore the
    // terminal.
    enterTerminal();
    impl_->size = impl_->querySize();
    impl_->output.invalidate();
}

// Hands the terminal back outside the driver object; while it is inactive, flush and setCursor do
// nothing.
void restoreTerminal() {
    leaveTerminal();
}

TTerminalDriver::~TTerminalDriver() {
    // Pending bytes go out while the terminal is still ours; then the modes and handlers are put
    // back.
    impl_->writeOut();
    leaveTerminal();
    restoreSignal(SIGWINCH);
    restoreSignal(SIGCONT);
    restoreSignal(SIGTSTP);
    for (int sig : kFaultSignals)
        restoreSignal(sig);
    for (int sig : kEndSignals)
        restoreSignal(sig);
    int pipeWrite = gTty.pipeWrite;
    // Unset before the close, so a handler that runs meanwhile skips its write.
    gTty.pipeWrite = -1;
    ::close(pipeWrite);
    ::close(impl_->pipeRead);
    if (impl_->ownFd) ::close(gTty.inFd);
    gTty.inFd = gTty.outFd = -1;
    gInstance = false;
}

TPoint TTerminalDriver::size() const {
    return impl_->size;
}

bool TTerminalDriver::hasColor() const {
    return impl_->colors != TerminalColors::mono;
}

// Returns true with an event, and false on a timeout, a pending resize or a poll error; a negative
// timeoutMs waits without limit.
bool TTerminalDriver::poll(TEvent& ev, int timeoutMs) {
    Impl& d = *impl_;
    d.writeOut();
    using std::chrono::milliseconds;
    const auto deadline = Clock::now() + milliseconds(std::max(timeoutMs, 0));
    const auto escWait = milliseconds(TInputParser::escTimeoutMs);
    auto msUntil = [](Clock::time_point t) {
        auto left = std::chrono::ceil<milliseconds>(t - Clock::now()).count();
        // Rounded up so a wait does not end just short of its time and spin; for example, 1.2 ms
        // left gives 2.
        return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    };
    for (;;) {
        d.checkSignals();
        if (d.resizePending) return false; // the program follows the new size first
        if (d.parser.take(ev)) {
            // Ctrl-Z without Alt or Shift stops the process group, only under job control and not
            // while suspended; the loop then picks up cont.
            if (ev.what == evKeyDown && ev.keyDown.keyCode == kbCtrlZ &&
                !(ev.keyDown.controlKeyState & kbAltShift) && gTty.stopInstalled && !d.suspended) {
                // With ISIG off the terminal does not stop us: do what it would.
                d.writeOut();
                ::kill(0, SIGTSTP);
                continue;
            }
            return true;
        }
        bool escPending = d.parser.hasPending();
        // A held Esc is resolved once escTimeoutMs has passed since the last byte; for example, a
        // lone Esc becomes kbEsc.
        if (escPending && Clock::now() >= d.lastByte + escWait) {
            d.parser.timeout();
            continue;
        }
        // The wait is the shorter of the deadline and the Esc timeout; for example, 200 ms left
        // and an Esc 30 ms old wait 20 ms.
        int wait = timeoutMs < 0 ? -1 : msUntil(deadline);
        if (escPending) {
            int escLeft = msUntil(d.lastByte + escWait);
            wait = wait < 0 ? escLeft : std::min(wait, escLeft);
        }
        pollfd fds[2] = {{gTty.inFd, POLLIN, 0}, {d.pipeRead, POLLIN, 0}};
        int r = ::poll(fds, 2, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) {
            // Returns only when no Esc is due, so an expired Esc is resolved and taken first.
            if (timeoutMs >= 0 && Clock::now() >= deadline &&
                !(escPending && Clock::now() >= d.lastByte + escWait))
                return false;
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char buf[4096];
            ssize_t n = ::read(gTty.inFd, buf, sizeof buf);
            if (n > 0) {
                d.parser.feed(std::string_view(buf, static_cast<size_t>(n)));
                d.lastByte = Clock::now();
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // End of file or a real read error means the terminal is gone; EINTR and EAGAIN
                // just go round the loop.
                d.hangUp();
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // A hang-up without readable data ends the program the same way.
            d.hangUp();
        }
    }
}

bool TTerminalDriver::takeResize(TPoint& newSize) {
    impl_->checkSignals();
    if (!impl_->resizePending) return false;
    impl_->resizePending = false;
    newSize = impl_->size;
    return true;
}

void TTerminalDriver::flush(const std::vector<TScreenCell>& cells, int width, int height) {
    // Frames made while the terminal is not ours are skipped; the invalidate on return forces a
    // full redraw.
    if (!gTty.active) return;
    impl_->output.drawFrame(cells, width, height, impl_->out);
}

void TTerminalDriver::setCursor(TPoint where, bool visible, bool insertMode) {
    if (!gTty.active) return;
    impl_->output.placeCursor(where, visible, insertMode, impl_->out);
    // The cursor bytes follow the frame in out, so one write carries both.
    impl_->writeOut();
}

void TTerminalDriver::suspend() {
    impl_->writeOut();
    leaveTerminal();
    impl_->suspended = true;
}

void TTerminalDriver::resume() {
    enterTerminal();
    impl_->suspended = false;
    // The shell may have changed the screen, so everything is redrawn; a resize is reported only
    // when the size changed.
    impl_->output.invalidate();
    TPoint s = impl_->querySize();
    if (s != impl_->size) {
        impl_->size = s;
        impl_->resizePending = true;
    }
}
