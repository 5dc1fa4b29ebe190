// Ctrl-C, SIGTERM and SIGHUP during a fetch: the first one asks the fetch to stop at the next
// message and clean up; the work loops poll it.
#pragma once

void catchInterrupts();
bool interrupted();
// Takes a stop for an interrupt (a child program that was interrupted from the terminal while
// this program ignored the signal).
void stopFetching();
