#include "sync/NewsConnection.h"

#include "sync/CertificateCheck.h"
#include "sync/StreamGuard.h"

#include <libetpan/libetpan.h>

namespace {

void setServerName(struct mailstream_ssl_context* ctx, void* host) {
    mailstream_ssl_set_server_name(ctx, static_cast<char*>(host));
}

} // namespace

std::string newsServerText(newsnntp* nntp) {
    std::string text = nntp && nntp->nntp_response ? nntp->nntp_response : "";
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

std::string newsServerAnswer(newsnntp* nntp) {
    std::string text = newsServerText(nntp);
    return text.empty() ? "" : " (" + text + ")";
}

void closeNewsConnection(newsnntp* nntp) {
    if (!nntp) return;
    if (nntp->nntp_stream) newsnntp_quit(nntp);
    newsnntp_free(nntp);
}

newsnntp* openNewsConnection(const NewsConfig& config, const Login& login, Progress& progress) {
    auto fault = [&](const std::string& text) { progress.fault(config.server + ": " + text); };
    newsnntp* nntp = newsnntp_new(0, nullptr);
    if (!nntp) {
        fault("out of memory");
        return nullptr;
    }
    auto failed = [&] {
        closeNewsConnection(nntp);
        return nullptr;
    };
    newsnntp_set_timeout(nntp, config.timeoutSeconds);
    uint16_t port = effectivePort(config, false);
    progress.step(config.server, "connecting", 0, 0);
    std::string host = config.server;
    int r = config.security == Security::tls
                ? newsnntp_ssl_connect_with_callback(nntp, host.c_str(), port, setServerName,
                                                     host.data())
                : newsnntp_socket_connect(nntp, host.c_str(), port);
    if (r != NEWSNNTP_NO_ERROR) {
        // No answer was read: the library's answer text is not set.
        fault("cannot connect to port " + std::to_string(port) +
              (r == NEWSNNTP_ERROR_SSL ? " (TLS failed)" : ""));
        return failed();
    }
    if (config.security == Security::tls) {
        std::string error;
        if (!checkServerCertificate(nntp->nntp_stream, host, config.caFile, error)) {
            fault("refused: " + error);
            return failed();
        }
    }
    endOfStreamIsError(nntp->nntp_stream);
    // Servers that serve readers only answer it with an error; that is fine.
    newsnntp_mode_reader(nntp);
    if (!login.user.empty()) {
        r = newsnntp_authinfo_username(nntp, login.user.c_str());
        if (r == NEWSNNTP_WARNING_REQUEST_AUTHORIZATION_PASSWORD)
            r = newsnntp_authinfo_password(nntp, login.password.c_str());
        if (r != NEWSNNTP_NO_ERROR) {
            fault("login as " + login.user + " refused" +
                  (r == NEWSNNTP_ERROR_STREAM ? "" : newsServerAnswer(nntp)));
            return failed();
        }
    }
    return nntp;
}
