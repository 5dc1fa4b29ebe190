#include "sync/StreamGuard.h"

#include <libetpan/libetpan.h>

#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

mailstream_low* inner(mailstream_low* s) {
    return static_cast<mailstream_low*>(s->data);
}

ssize_t guardedRead(mailstream_low* s, void* buf, size_t count) {
    ssize_t r = mailstream_low_read(inner(s), buf, count);
    // A server that writes one answer in several pieces with Nagle's algorithm on (INN does)
    // holds the last piece until our acknowledgement, which the kernel delays by up to 40 ms:
    // one article per round trip would then cost 40 ms. Acknowledging at once avoids that.
    int fd = mailstream_low_get_fd(inner(s));
    if (fd >= 0) {
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }
    return r == 0 && count > 0 ? -1 : r;
}
ssize_t guardedWrite(mailstream_low* s, const void* buf, size_t count) {
    return mailstream_low_write(inner(s), buf, count);
}
int guardedClose(mailstream_low* s) {
    return mailstream_low_close(inner(s));
}
int guardedFd(mailstream_low* s) {
    return mailstream_low_get_fd(inner(s));
}
void guardedFree(mailstream_low* s) {
    mailstream_low_free(inner(s));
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

mailstream_low_driver guardDriver = {
    guardedRead,      guardedWrite,       guardedClose,         guardedFd,
    guardedFree,      guardedCancel,      guardedGetCancel,     guardedChain,
    guardedSetupIdle, guardedUnsetupIdle, guardedInterruptIdle,
};

} // namespace

bool endOfStreamIsError(mailstream* stream) {
    if (!stream) return false;
    mailstream_low* low = mailstream_get_low(stream);
    if (!low || low->driver == &guardDriver) return low != nullptr;
    mailstream_low* guard = mailstream_low_new(low, &guardDriver);
    if (!guard) return false;
    mailstream_low_set_timeout(guard, mailstream_low_get_timeout(low));
    mailstream_set_low(stream, guard);
    return true;
}
