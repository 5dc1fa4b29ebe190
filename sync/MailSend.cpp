/*
 * Delivers outgoing messages over SMTP, or through a local sendmail program when the setup names
 * one. The SMTP path connects lazily on the first send and keeps that session for later messages.
 * Once connecting failed or the connection broke, every further message gets a temporary failure
 * without a new attempt. Outcomes are classed as accepted, refused for good or later, through
 * smtpOutcome for answer codes and sendmailOutcome for exit statuses. The sendmail path writes the
 * message into an anonymous memory file and gives it to the child as standard input.
 */
#include "sync/MailSend.h"

#include "sync/CertificateCheck.h"
#include "sync/Delivery.h"
#include "sync/StreamGuard.h"
#include "sys/ChildProcess.h"
#include "sys/WholeFile.h"

#include <libetpan/libetpan.h>

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Given to TLS setup as its callback so the handshake names the host passed with it.
void setServerName(struct mailstream_ssl_context* ctx, void* host) {
    mailstream_ssl_set_server_name(ctx, static_cast<char*>(host));
}

// Trailing CR and LF are removed and the code put first: code 550 with "No such user\r\n" gives
// "550 No such user".
std::string answerOf(mailsmtp* smtp) {
    std::string text = smtp && smtp->response ? smtp->response : "";
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (smtp && smtp->response_code) text = std::to_string(smtp->response_code) + " " + text;
    return text;
}

} // namespace

// Example: 550 is refused, 451 later, and 0 (no answer at all) later.
Delivery smtpOutcome(int code) {
    return code >= 500 && code < 600 ? Delivery::refused : Delivery::later;
}

Delivery sendmailOutcome(int status) {
    // sysexits.h: EX_OSERR 71, EX_IOERR 74 and EX_TEMPFAIL 75 say nothing against the message
    // (a full disk, a queue that cannot be written); a program killed half way neither.
    if (status == 71 || status == 74 || status == 75 || status > 128) return Delivery::later;
    return Delivery::refused;
}

// Example: "/usr/sbin/sendmail -oi" with recipients a and b gives /usr/sbin/sendmail, -oi, -i, --,
// a, b; runs of blanks or tabs count as one separator.
std::vector<std::string> sendmailArguments(const std::string& command,
                                           const std::vector<std::string>& recipients) {
    std::vector<std::string> argv;
    size_t p = 0;
    while (p < command.size()) {
        size_t start = command.find_first_not_of(" \t", p);
        if (start == std::string::npos) break;
        size_t end = command.find_first_of(" \t", start);
        if (end == std::string::npos) end = command.size();
        argv.push_back(command.substr(start, end - start));
        p = end;
    }
    argv.push_back("-i");
    argv.push_back("--");
    argv.insert(argv.end(), recipients.begin(), recipients.end());
    return argv;
}

MailSender::~MailSender() {
    if (smtp_) {
        // QUIT is sent only when a stream is still attached.
        if (smtp_->stream) mailsmtp_quit(smtp_);
        mailsmtp_free(smtp_);
    }
}

// Order: connect, EHLO (HELO when EHLO is not implemented), STARTTLS with a new EHLO, certificate
// check for either kind of TLS, then AUTH. Credentials are therefore sent only after the check.
bool MailSender::connect() {
    auto fault = [&](const std::string& text) {
        progress_.fault(config_.server + ": " + text);
        return false;
    };
    smtp_ = mailsmtp_new(0, nullptr);
    if (!smtp_) return fault("out of memory");
    mailsmtp_set_timeout(smtp_, config_.timeoutSeconds);
    uint16_t port = smtpPort(config_);
    std::string host = config_.server;
    progress_.step(host, "connecting", 0, 0);
    int r = config_.security == Security::tls
                ? mailsmtp_ssl_connect_with_callback(smtp_, host.c_str(), port, setServerName,
                                                     host.data())
                : mailsmtp_socket_connect(smtp_, host.c_str(), port);
    if (r != MAILSMTP_NO_ERROR)
        return fault("cannot connect to port " + std::to_string(port) +
                     (r == MAILSMTP_ERROR_SSL ? " (TLS failed)" : ""));
    r = mailesmtp_ehlo(smtp_);
    if (r == MAILSMTP_ERROR_NOT_IMPLEMENTED) r = mailsmtp_helo(smtp_);
    if (r != MAILSMTP_NO_ERROR) return fault("greeting refused (" + answerOf(smtp_) + ")");
    if (config_.security == Security::starttls) {
        r = mailsmtp_socket_starttls_with_callback(smtp_, setServerName, host.data());
        if (r != MAILSMTP_NO_ERROR) return fault("STARTTLS failed (" + answerOf(smtp_) + ")");
        // STARTTLS starts the session over, so the extensions, AUTH among them, must be learned
        // again.
        r = mailesmtp_ehlo(smtp_);
        if (r != MAILSMTP_NO_ERROR)
            return fault("greeting after STARTTLS refused (" + answerOf(smtp_) + ")");
    }
    if (config_.security != Security::none) {
        std::string error;
        if (!checkServerCertificate(smtp_->stream, host, config_.caFile, error))
            return fault("refused: " + error);
    }
    endOfStreamIsError(smtp_->stream);
    // With no user set up, no AUTH is tried.
    if (!login_.user.empty()) {
        r = mailsmtp_auth(smtp_, login_.user.c_str(), login_.password.c_str());
        if (r != MAILSMTP_NO_ERROR)
            return fault("login as " + login_.user + " refused (" + answerOf(smtp_) + ")");
    }
    return true;
}

DeliveryResult MailSender::send(const std::string& message,
                                const std::vector<std::string>& recipients) {
    return config_.sendmail.empty() ? bySmtp(message, recipients) : bySendmail(message, recipients);
}

DeliveryResult MailSender::bySmtp(const std::string& message,
                                  const std::vector<std::string>& recipients) {
    // tried_ makes connect run at most once per sender.
    if (!tried_) {
        tried_ = true;
        if (!connect()) broken_ = true;
    }
    if (broken_) return {Delivery::later, "no connection to " + config_.server};
    // The answer to the last command, classed by its first digit before RSET puts its own answer
    // in its place; a cut connection is temporary.
    auto failed = [&](int r, const std::string& what) -> DeliveryResult {
        if (r == MAILSMTP_ERROR_STREAM) {
            broken_ = true;
            return {Delivery::later, "the connection to " + config_.server + " broke off"};
        }
        const std::string answer = what + ": " + answerOf(smtp_);
        const Delivery outcome = smtpOutcome(smtp_->response_code);
        // RSET ends the half-made transaction, so the next message can start again with MAIL FROM
        // on the same session.
        mailsmtp_reset(smtp_);
        return {outcome, answer};
    };
    int r = mailsmtp_mail(smtp_, envelopeFrom_.c_str());
    if (r != MAILSMTP_NO_ERROR) return failed(r, "sender refused");
    std::string refused;
    size_t accepted = 0;
    for (const std::string& to : recipients) {
        r = mailsmtp_rcpt(smtp_, to.c_str());
        if (r == MAILSMTP_NO_ERROR) {
            ++accepted;
            continue;
        }
        // A broken stream or a temporary refusal for any recipient makes the whole message wait;
        // only permanent refusals are collected and skipped.
        if (r == MAILSMTP_ERROR_STREAM || smtpOutcome(smtp_->response_code) != Delivery::refused)
            return failed(r, "recipient " + to + " not taken now");
        refused += (refused.empty() ? "" : "; ") + to + ": " + answerOf(smtp_);
    }
    // With every recipient refused for good there is nothing to send, so the transaction is reset
    // and the message counts as refused.
    if (accepted == 0) {
        mailsmtp_reset(smtp_);
        return {Delivery::refused, "every recipient refused: " + refused};
    }
    r = mailsmtp_data(smtp_);
    if (r != MAILSMTP_NO_ERROR) return failed(r, "DATA refused");
    r = mailsmtp_data_message(smtp_, message.data(), sizeWithoutLastLineEnd(message));
    if (r != MAILSMTP_NO_ERROR) return failed(r, "message refused");
    return {Delivery::accepted, refused.empty() ? "" : "recipients refused: " + refused};
}

DeliveryResult MailSender::bySendmail(const std::string& message,
                                      const std::vector<std::string>& recipients) {
    int fd = memfd_create("kelvara-sync-mail", MFD_CLOEXEC);
    // After writeAll the offset sits at the end, so it is set back to 0 for the child to read the
    // message from its start. Any failure here counts as temporary.
    if (fd < 0 || !writeAll(fd, message) || ::lseek(fd, 0, SEEK_SET) != 0) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        return {Delivery::later, "cannot hand the message on: " + systemErrorText(err)};
    }
    ChildRequest request;
    request.argv = sendmailArguments(config_.sendmail, recipients);
    request.stdinFd = fd;
    int status = runChild(request);
    // errno is saved at once, before close can change it.
    int err = errno;
    ::close(fd);
    const std::string program = request.argv.front();
    // 0 is accepted, a negative status means the program could not run (later), and anything else
    // is classed by sendmailOutcome.
    if (status == 0) return {Delivery::accepted, ""};
    if (status < 0) return {Delivery::later, "cannot run " + program + ": " + systemErrorText(err)};
    if (sendmailOutcome(status) == Delivery::later)
        return {Delivery::later, program + " failed (exit " + std::to_string(status) + ")"};
    return {Delivery::refused, program + " refused it (exit " + std::to_string(status) + ")"};
}
