/*
 * Puts a guarding layer between libetpan's mailstream and its low-level stream. Reads go through
 * guardedRead, which limits the time and size of each answer, counted from the last write of a
 * command. It turns Ctrl-C, timeouts, oversize answers and the end of the connection into a read
 * failure and records the cause. Every other driver call is passed to the wrapped stream.
 * openGuardedStream makes a new TCP or TLS connection already wrapped; guardStream wraps an
 * existing stream or updates its limits; callers learn a failure's cause afterwards through
 * streamFault.
 */
#include "sync/StreamGuard.h"

#include "sync/Interrupt.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// An answer may take one second more for each this many bytes it has brought: a large article
// from a slow server is not cut off, a trickle of bytes is.
constexpr uint64_t bytesPerExtraSecond = 16384;

// The state of one guarded stream, held in the wrapper's data pointer and deleted by guardedFree.
// Every write resets the answer fields. 'fault' is never reset, so once it is set every later read
// fails at once.
struct Guard {
    mailstream_low* inner;
    StreamLimits limits;
    Clock::time_point answerStart = Clock::now();
    uint64_t answerBytes = 0;
    // The NUL bytes seen in the current answer, read through nulBytesInAnswer.
    uint64_t nuls = 0;
    StreamFault fault = StreamFault::none;
};

Guard* guardOf(mailstream_low* s) {
    return static_cast<Guard*>(s->data);
}
mailstream_low* inner(mailstream_low* s) {
    return guardOf(s)->inner;
}

ssize_t failWith(Guard* g, StreamFault fault) {
    g->fault = fault;
    return -1;
}

ssize_t guardedRead(mailstream_low* s, void* buf, size_t count) {
    Guard* g = guardOf(s);
    if (g->fault != StreamFault::none) return -1;
    if (count == 0) return 0;
    for (;;) {
        if (interrupted()) return failWith(g, StreamFault::interrupted);
        Clock::time_point now = Clock::now();
        // The limit grows with the bytes the answer has brought. With a 60 s timeout, an answer
        // that has brought 1 MiB (1048576 / 16384 = 64) may run until 124 s after its command.
        auto limit = g->answerStart + std::chrono::seconds(g->limits.timeoutSeconds) +
                     std::chrono::seconds(g->answerBytes / bytesPerExtraSecond);
        if (now >= limit) return failWith(g, StreamFault::timedOut);
        // Waits of a second at a time, so that the limit and Ctrl-C are seen soon.
        mailstream_low_set_timeout(g->inner, 1);
        ssize_t r = mailstream_low_read(g->inner, buf, count);
        if (r > 0) {
            // A server that writes one answer in several pieces with Nagle's algorithm on (INN
            // does) holds the last piece until our acknowledgement, which the kernel delays by
            // up to 40 ms: one article per round trip would then cost 40 ms. Acknowledging at
            // once avoids that.
            int fd = mailstream_low_get_fd(g->inner);
            if (fd >= 0) {
                int one = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
            }
            const char* bytes = static_cast<const char*>(buf);
            g->nuls += static_cast<uint64_t>(std::count(bytes, bytes + r, '\0'));
            g->answerBytes += static_cast<uint64_t>(r);
            // The size check comes after the count, so the read that crosses max-message-size
            // fails, and its bytes are not handed on.
            if (g->answerBytes > g->limits.maxAnswerBytes)
                return failWith(g, StreamFault::tooLarge);
            return r;
        }
        if (interrupted()) return failWith(g, StreamFault::interrupted);
        // A read that failed after about the whole wait found no byte: wait again. One that
        // failed sooner, or returned nothing, met the end of the connection or an error.
        if (r < 0 && Clock::now() - now >= std::chrono::milliseconds(900)) continue;
        // A read of 0 bytes, the end of the connection, also becomes -1, so libetpan sees an error
        // rather than a clean end; endOfStreamIsError relies on this.
        return failWith(g, StreamFault::broken);
    }
}
ssize_t guardedWrite(mailstream_low* s, const void* buf, size_t count) {
    Guard* g = guardOf(s);
    // A command starts a new answer.
    g->answerStart = Clock::now();
    g->answerBytes = 0;
    g->nuls = 0;
    // Restores the full timeout for the write, since reads set it to one second.
    mailstream_low_set_timeout(g->inner, static_cast<time_t>(g->limits.timeoutSeconds));
    return mailstream_low_write(g->inner, buf, count);
}
int guardedClose(mailstream_low* s) {
    return mailstream_low_close(inner(s));
}
int guardedFd(mailstream_low* s) {
    return mailstream_low_get_fd(inner(s));
}
// Frees the wrapped stream together with the guard, so the owner frees only the outer one.
void guardedFree(mailstream_low* s) {
    mailstream_low_free(inner(s));
    delete guardOf(s);
    free(s->identifier);
    free(s);
}
void guardedCancel(mailstream_low* s) {
    mailstream_low_cancel(inner(s));
}
struct mailstream_cancel* guardedGetCancel(mailstream_low* s) {
    return mailstream_low_get_cancel(inner(s));
}
carray* guardedChain(mailstream_low* s) {
    return mailstream_low_get_certificate_chain(inner(s));
}
int guardedSetupIdle(mailstream_low* s) {
    return mailstream_low_setup_idle(inner(s));
}
int guardedUnsetupIdle(mailstream_low* s) {
    return mailstream_low_unsetup_idle(inner(s));
}
int guardedInterruptIdle(mailstream_low* s) {
    return mailstream_low_interrupt_idle(inner(s));
}

// Positional: the order must follow the fields of libetpan's mailstream_low_driver, or calls land
// in the wrong function.
mailstream_low_driver guardDriver = {
    guardedRead,      guardedWrite,       guardedClose,         guardedFd,
    guardedFree,      guardedCancel,      guardedGetCancel,     guardedChain,
    guardedSetupIdle, guardedUnsetupIdle, guardedInterruptIdle,
};

// answerStart is the moment of wrapping, so an answer read before any command, such as a greeting,
// is timed from here. On failure the guard is deleted, and 'low' stays with the caller.
mailstream_low* wrap(mailstream_low* low, const StreamLimits& limits) {
    auto* g = new Guard{low, limits};
    mailstream_low* guard = mailstream_low_new(g, &guardDriver);
    if (!guard) {
        delete g;
        return nullptr;
    }
    mailstream_low_set_timeout(guard, static_cast<time_t>(limits.timeoutSeconds));
    return guard;
}

// A stream counts as guarded only when its low-level driver is this one. Any other gives nullptr,
// and so streamFault gives none and nulBytesInAnswer 0.
Guard* guardOfStream(mailstream* stream) {
    mailstream_low* low = stream ? mailstream_get_low(stream) : nullptr;
    return low && low->driver == &guardDriver ? guardOf(low) : nullptr;
}

// TLS callback that hands the host name to the handshake as the server name.
void setServerName(struct mailstream_ssl_context* ctx, void* host) {
    mailstream_ssl_set_server_name(ctx, static_cast<char*>(host));
}

// A TCP connection made within 'timeoutSeconds', given up at once on Ctrl-C; -1 with 'why' set.
int connectTcp(const std::string& host, uint16_t port, int timeoutSeconds, std::string& why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int r = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (r != 0) {
        why = gai_strerror(r);
        return -1;
    }
    int fd = -1;
    // Tries each resolved address in turn until one connects; 'why' keeps the last failure.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        // Non-blocking, so connect returns at once and the wait below can run in one-second polls
        // that notice Ctrl-C.
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        bool made = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!made && errno == EINPROGRESS) {
            auto limit = Clock::now() + std::chrono::seconds(timeoutSeconds);
            pollfd p{fd, POLLOUT, 0};
            while (!interrupted() && Clock::now() < limit) {
                if (poll(&p, 1, 1000) > 0) break;
            }
            int err = 0;
            socklen_t len = sizeof err;
            // revents 0 means no poll found the socket ready before the limit; otherwise SO_ERROR
            // tells whether the connect succeeded.
            if (interrupted())
                why = "interrupted";
            else if (p.revents == 0)
                why = "no answer in " + std::to_string(timeoutSeconds) + " s";
            else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
                made = true;
            else
                why = std::strerror(err ? err : errno);
        } else if (!made) {
            why = std::strerror(errno);
        }
        if (!made) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    // Back to blocking; from here on the stream's own timeouts govern the waits.
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool guardStream(mailstream* stream, const StreamLimits& limits) {
    if (!stream) return false;
    // Already guarded: only the limits change, so calling this twice never stacks two guards.
    if (Guard* g = guardOfStream(stream)) {
        g->limits = limits;
        return true;
    }
    mailstream_low* low = mailstream_get_low(stream);
    if (!low) return false;
    mailstream_low* guard = wrap(low, limits);
    if (!guard) return false;
    mailstream_set_low(stream, guard);
    return true;
}

bool endOfStreamIsError(mailstream* stream) {
    mailstream_low* low = stream ? mailstream_get_low(stream) : nullptr;
    if (!low) return false;
    // Default limits, but a timeout the stream already had is kept (0 means none was set).
    StreamLimits limits;
    if (low->timeout) limits.timeoutSeconds = static_cast<int>(low->timeout);
    return guardStream(stream, limits);
}

StreamFault streamFault(mailstream* stream) {
    Guard* g = guardOfStream(stream);
    return g ? g->fault : StreamFault::none;
}

uint64_t nulBytesInAnswer(mailstream* stream) {
    Guard* g = guardOfStream(stream);
    return g ? g->nuls : 0;
}

mailstream* openGuardedStream(const std::string& host, uint16_t port, bool tls,
                              const StreamLimits& limits, std::string& error) {
    std::string why;
    int fd = connectTcp(host, port, limits.timeoutSeconds, why);
    if (fd < 0) {
        error = why == "interrupted"
                    ? why
                    : "cannot connect to port " + std::to_string(port) + " (" + why + ")";
        return nullptr;
    }
    // A copy that stays alive while the TLS open, which receives its data pointer, runs.
    std::string name = host;
    mailstream_low* low =
        tls ? mailstream_low_ssl_open_with_callback_timeout(
                  fd, static_cast<time_t>(limits.timeoutSeconds), setServerName, name.data())
            : mailstream_low_socket_open(fd);
    if (!low) {
        close(fd);
        error = interrupted() ? "interrupted"
                : tls         ? "connected to port " + std::to_string(port) + ", but TLS failed"
                              : "out of memory";
        return nullptr;
    }
    mailstream_low* guard = wrap(low, limits);
    mailstream* stream = guard ? mailstream_new(guard, 8192) : nullptr;
    if (!stream) {
        if (guard)
            mailstream_low_free(guard);
        else
            mailstream_low_free(low);
        close(fd);
        error = "out of memory";
        return nullptr;
    }
    return stream;
}

// none and broken give the same text, just as storeSentCopies reports none as broken.
std::string streamFaultText(StreamFault fault, int timeoutSeconds, const std::string& what) {
    switch (fault) {
    case StreamFault::timedOut:
        return "no answer in " + std::to_string(timeoutSeconds) + " s to " + what;
    case StreamFault::tooLarge:
        return "the answer to " + what + " is larger than max-message-size";
    case StreamFault::interrupted:
        return "interrupted";
    case StreamFault::none:
    case StreamFault::broken:
        break;
    }
    return "the connection broke off in " + what;
}
