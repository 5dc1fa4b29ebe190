// Checking a server's TLS certificate, which the protocol library does not do: the chain the
// server sent must lead to a trusted authority (the system's store, or the certificate file of
// the setup), the certificate must name the host we asked for, and it must be made for a server.
#pragma once

#include <string>

struct _mailstream;

// The certificate chain of an open TLS stream checked for 'host'. False with 'error' saying why.
bool checkServerCertificate(_mailstream* stream, const std::string& host, const std::string& caFile,
                            std::string& error);
