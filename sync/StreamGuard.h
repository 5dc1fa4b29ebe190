// libetpan reads the end of a connection as an empty line and, inside a multi-line answer,
// goes on appending empty lines for ever. Wrapping the connection's lowest layer so that the
// end of the stream reads as an error makes a server that goes away half way a clean failure.
// The same layer acknowledges what it reads at once (see StreamGuard.cpp).
#pragma once

struct _mailstream;

// Wraps the stream's current low layer (call again after STARTTLS replaced it).
bool endOfStreamIsError(_mailstream* stream);
