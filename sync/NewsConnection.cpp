#include "sync/NewsConnection.h"

#include "sync/CertificateCheck.h"
#include "sync/Interrupt.h"
#include "sync/StreamGuard.h"

#include <libetpan/libetpan.h>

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

StreamFault newsStreamFault(newsnntp* nntp) {
    if (!nntp || !nntp->nntp_stream) return StreamFault::broken;
    StreamFault fault = streamFault(nntp->nntp_stream);
    return fault == StreamFault::none ? StreamFault::broken : fault;
}

void closeNewsConnection(newsnntp* nntp) {
    if (!nntp) return;
    // A connection that failed inside an answer, or an interrupted program, says no goodbye.
    if (nntp->nntp_stream && !interrupted() && streamFault(nntp->nntp_stream) == StreamFault::none)
        newsnntp_quit(nntp);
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
    StreamLimits limits{config.timeoutSeconds, config.maxMessageSize + answerSlack};
    std::string error;
    mailstream* stream =
        openGuardedStream(host, port, config.security == Security::tls, limits, error);
    if (!stream) {
        if (!interrupted()) fault(error);
        return failed();
    }
    if (config.security == Security::tls &&
        !checkServerCertificate(stream, host, config.caFile, error)) {
        mailstream_close(stream);
        fault("refused: " + error);
        return failed();
    }
    int r = newsnntp_connect(nntp, stream);
    if (r != NEWSNNTP_NO_ERROR) {
        StreamFault why = streamFault(stream);
        if (!nntp->nntp_stream) mailstream_close(stream);
        if (interrupted()) return failed();
        if (r == NEWSNNTP_ERROR_STREAM || why != StreamFault::none)
            fault("connected to port " + std::to_string(port) + ", but " +
                  streamFaultText(why == StreamFault::none ? StreamFault::broken : why,
                                  config.timeoutSeconds, "the greeting"));
        else
            fault("the server refused the connection" + newsServerAnswer(nntp));
        return failed();
    }
    // Servers that serve readers only answer it with an error; that is fine.
    r = newsnntp_mode_reader(nntp);
    if (r == NEWSNNTP_ERROR_STREAM) {
        if (!interrupted())
            fault(streamFaultText(newsStreamFault(nntp), config.timeoutSeconds, "MODE READER"));
        return failed();
    }
    if (!login.user.empty()) {
        r = newsnntp_authinfo_username(nntp, login.user.c_str());
        if (r == NEWSNNTP_WARNING_REQUEST_AUTHORIZATION_PASSWORD)
            r = newsnntp_authinfo_password(nntp, login.password.c_str());
        if (r != NEWSNNTP_NO_ERROR) {
            if (!interrupted())
                fault("login as " + login.user + " refused" +
                      (r == NEWSNNTP_ERROR_STREAM ? "" : newsServerAnswer(nntp)));
            return failed();
        }
    }
    return nntp;
}
