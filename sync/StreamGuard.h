// The lowest layer of every server connection, wrapped so that a server cannot hold the program
// or its memory: libetpan reads the end of a connection as an empty line and, inside a
// multi-line answer, goes on appending empty lines for ever, and it waits 'timeout' for each
// byte, so a server that sends one byte a second is never given up. The guard makes the end of
// the stream an error, limits the time and the bytes of each answer, ends a read at once on
// Ctrl-C, and once a read failed fails every later one, so that a client that lost step in an
// answer never reads the rest of it as the next answer. The same layer acknowledges what it
// reads at once (see StreamGuard.cpp).
#pragma once

#include <cstdint>
#include <string>

struct _mailstream;
struct mailstream_ssl_context;

struct StreamLimits {
    // An answer must begin within this many seconds of the command (or of the connection, for
    // the greeting); it may take one second more for each 16 KiB it has brought.
    int timeoutSeconds = 60;
    // The most bytes one answer may bring.
    uint64_t maxAnswerBytes = UINT64_MAX;
};

enum class StreamFault {
    none,
    broken,      // the server closed the connection or the network failed
    timedOut,    // the answer did not come within the limit
    tooLarge,    // the answer passed maxAnswerBytes
    interrupted, // Ctrl-C, SIGTERM or SIGHUP
};

// Wraps the stream's current low layer (call again after STARTTLS replaced it).
bool guardStream(_mailstream* stream, const StreamLimits& limits);
// The same with the stream's own timeout and no bound on the bytes.
bool endOfStreamIsError(_mailstream* stream);

// Why the reads of a guarded stream fail; none while they do not.
StreamFault streamFault(_mailstream* stream);
// The NUL bytes the current answer brought (libetpan's line reader leaves them out).
uint64_t nulBytesInAnswer(_mailstream* stream);

// A TCP connection to 'host' and 'port', with TLS (the server's name sent for the certificate)
// when 'tls', guarded from its first byte on, so that the server's greeting is held to the same
// limits. Null with 'error' set ("cannot connect to port N (why)").
_mailstream* openGuardedStream(const std::string& host, uint16_t port, bool tls,
                               const StreamLimits& limits, std::string& error);

// What the bytes of an answer may pass max-message-size by: its first line and framing.
constexpr uint64_t answerSlack = 65536;

// The fault said for the answer to 'what' ("ARTICLE 5 of a.b"): "no answer in 60 s to ...",
// "the connection broke off in ...", "interrupted".
std::string streamFaultText(StreamFault fault, int timeoutSeconds, const std::string& what);
