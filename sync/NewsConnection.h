// An NNTP connection through libetpan, as fetching and posting both open it: plain or TLS (the
// certificate checked), the end of the stream read as an error, reader mode, and the login.
#pragma once

#include "sync/Credentials.h"
#include "sync/Progress.h"
#include "sync/StreamGuard.h"
#include "sync/SyncConfig.h"

#include <string>

struct newsnntp;

// The open connection, or null after the fault was reported ("server: what").
newsnntp* openNewsConnection(const NewsConfig& config, const Login& login, Progress& progress);
// Says goodbye when the connection still stands, and frees it.
void closeNewsConnection(newsnntp* nntp);
// The text of the server's last answer (after its number); empty when there is none.
std::string newsServerText(newsnntp* nntp);
// The same as " (text)" to follow a fault; empty when there is none.
std::string newsServerAnswer(newsnntp* nntp);
// Why the connection's last read failed (broken when the guard saw nothing).
StreamFault newsStreamFault(newsnntp* nntp);
