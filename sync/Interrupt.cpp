#include "sync/Interrupt.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}
} // namespace

void catchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocked read returns, so the fetch notices soon. A second signal kills.
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool interrupted() {
    return stopRequested != 0;
}

void stopFetching() {
    stopRequested = 1;
}
